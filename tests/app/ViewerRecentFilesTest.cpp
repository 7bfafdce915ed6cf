/*
 * Drives the File menu and compares the recent-file list in the menu's entries, in the profile's
 * stored keys and in the document an entry opens. Several tests start by opening five pictures,
 * one more than the four entries the list holds, then follow the order, newest first, through a
 * restart, a failed open or a reopen. The menu is brought up to date by emitting aboutToShow, so a
 * test does that before it reads or chooses an entry.
 */
#include "ViewerFixture.h"

#include "platform/ui/Menu.h"
#include "res/resource.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>

namespace {

class ViewerRecentFiles : public ViewerFixture {
  protected:
    // Disabled entries are left out, which drops the greyed placeholder although it carries
    // ID_FILE_MRU_FILE1 too: an empty list gives an empty vector. Some tests call this just for
    // its emit, before they choose an entry.
    std::vector<std::string> MenuEntries() {
        emit FileMenu()->aboutToShow();
        std::vector<std::string> entries;
        for (QAction* action : FileMenu()->actions()) {
            const UINT id = CommandIdOf(action);
            if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE4 && action->isEnabled()) {
                entries.push_back(action->text().toStdString());
            }
        }
        return entries;
    }
    std::vector<std::string> Profile() const {
        QSettings profile(QString::fromStdString(ProfilePath()), QSettings::IniFormat);
        std::vector<std::string> values;
        // A key that is not in the profile reads as an empty string, so the result has four
        // elements even for a shorter list.
        for (const char* key : {"File1", "File2", "File3", "File4"}) {
            values.push_back(
                profile.value(QString("Recent File List/") + key).toString().toStdString());
        }
        return values;
    }
    // The paths come back oldest first: paths[4] is the latest open, and paths[0] is the one a
    // list of four has dropped.
    std::vector<std::string> OpenFive() {
        std::vector<std::string> paths;
        for (int i = 1; i <= 5; ++i) {
            paths.push_back(SaveDetailedPicture("p" + std::to_string(i) + ".png", 64, 48, i));
            OpenThroughDialog(paths.back());
        }
        return paths;
    }
};

TEST_F(ViewerRecentFiles, StartsWithTheGreyedPlaceholder) {
    emit FileMenu()->aboutToShow();
    QAction* placeholder = MenuItem(ID_FILE_MRU_FILE1);
    EXPECT_EQ(placeholder->text().toStdString(), "Recent File");
    EXPECT_FALSE(placeholder->isEnabled());
    EXPECT_EQ(FileMenu()->actions().indexOf(placeholder), 4);
}

TEST_F(ViewerRecentFiles, AFifthFilePushesOutTheOldestAndTheListOutlivesTheProgram) {
    const std::vector<std::string> paths = OpenFive();
    const std::vector<std::string> expected = {"&1 " + paths[4], "&2 " + paths[3], "&3 " + paths[2],
                                               "&4 " + paths[1]};
    EXPECT_EQ(MenuEntries(), expected);
    EXPECT_EQ(Profile(), (std::vector<std::string>{paths[4], paths[3], paths[2], paths[1]}));

    StopViewer();
    StartViewer();
    EXPECT_EQ(MenuEntries(), expected);
}

TEST_F(ViewerRecentFiles, AnEntryWhoseFileHasGoneIsRemovedAfterItsFailedOpen) {
    const std::vector<std::string> paths = OpenFive();
    QFile::remove(QString::fromStdString(paths[2]));
    MenuEntries();
    // The entries' ids are consecutive: + 2 is the third entry, paths[2], whose file was just
    // removed.
    Choose(ID_FILE_MRU_FILE1 + 2);
    ASSERT_TRUE(WaitForOpen());
    EXPECT_EQ(responder->BoxTexts().back(), "The file can not be opened");
    EXPECT_EQ(MenuEntries(),
              (std::vector<std::string>{"&1 " + paths[4], "&2 " + paths[3], "&3 " + paths[1]}));
    // The entry below the removed one moves up: paths[1] goes from File4 to File3, and File4 is
    // left empty.
    EXPECT_EQ(Profile(), (std::vector<std::string>{paths[4], paths[3], paths[1], ""}));
    // The open picture stays; its close consumes the recent-file mark the failed open left.
    EXPECT_EQ(doc->m_strPath, paths[4]);
    EXPECT_TRUE(doc->m_bRecentFile);
}

TEST_F(ViewerRecentFiles, ReopeningAnEntryMovesItFirst) {
    const std::vector<std::string> paths = OpenFive();
    MenuEntries();
    // The fourth entry is the oldest one kept, paths[1], so the move to the front crosses the
    // whole list.
    Choose(ID_FILE_MRU_FILE1 + 3);
    ASSERT_TRUE(WaitForAnyZoom());
    EXPECT_EQ(doc->m_strPath, paths[1]);
    EXPECT_FALSE(doc->m_bRecentFile);
    EXPECT_EQ(MenuEntries().front(), "&1 " + paths[1]);
}

}  // namespace

namespace {

TEST_F(ViewerRecentFiles, ShowsALongPathShortenedButOpensItWhole) {
    const std::string name = std::string(150, 'n') + "&.png";
    const std::string path = SaveDetailedPicture(name, 64, 48);
    OpenThroughDialog(path);
    const std::string entry = MenuEntries().front();
    EXPECT_LT(entry.size(), path.size());
    // A single ampersand in a menu text marks a mnemonic, so the one in the file name has to be
    // doubled to show. The profile keeps the path with its single ampersand and at full length.
    EXPECT_NE(entry.find("&&.png"), std::string::npos) << entry;
    EXPECT_EQ(Profile().front(), path);
    Choose(ID_FILE_MRU_FILE1);
    ASSERT_TRUE(WaitForAnyZoom());
    EXPECT_EQ(doc->m_strPath, path);
}

}  // namespace
