/*
 * Checks the viewer as it stands after a start: its frame, greyed commands, status texts, About
 * box and the desktop entry and icon it writes for the user. Further tests follow the status bar's
 * message, the bars' check marks and the exit with a picture open. Menu items are brought up to
 * date by aboutToShow and the toolbar and path text by an idle pass, so the tests emit the signal
 * or call RunIdle before they read such a state.
 */
#include "ViewerFixture.h"

#include "platform/ui/Menu.h"
#include "res/resource.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>

namespace {

using ViewerStart = ViewerFixture;

// The menu is found by its place, second in the bar: another menu put in front of it would be
// returned in its stead.
QMenu* ViewMenuOf(CMainFrame* frame) {
    return frame->menuBar()->actions().at(1)->menu();
}

// Buttons are matched by command id. A missing one is recorded as a failure and reported as
// disabled, because a function that returns a value cannot use the ASSERT macros; a test that
// expects a greyed button still fails through the recorded failure.
bool ToolbarButtonEnabled(CMainFrame* frame, UINT id) {
    for (QAction* action : frame->m_wndToolBar.Widget()->actions()) {
        if (CommandIdOf(action) == id) {
            return action->isEnabled();
        }
    }
    ADD_FAILURE() << "no toolbar button " << id;
    return false;
}

TEST_F(ViewerStart, ShowsAMaximisedGreyFrameWithRescaleModeGreyed) {
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->windowTitle().toStdString(), "Ombrix v5.0");
    EXPECT_EQ(PaneText(0), "Ready");
    EXPECT_TRUE(ZoomPaneIsBlank());
    EXPECT_TRUE(RescalePopupState() & MF_GRAYED);
    // The popup is greyed, yet its first item already carries the check mark. With the count of
    // one below, no other mode is marked.
    EXPECT_TRUE(RescaleItemState(0) & MF_CHECKED);
    EXPECT_EQ(CheckedRescaleItems(), 1);
    EXPECT_TRUE(IsFlat(ViewImage(), kGrey));
}

TEST_F(ViewerStart, GreysThePictureCommandsUntilAPictureIsOpen) {
    for (QAction* top : frame->menuBar()->actions()) {
        // Each menu is told that it is about to open, so the items have their current states
        // without a menu really being shown.
        emit top->menu()->aboutToShow();
    }
    for (UINT id : {ID_FILE_SAVE_AS, ID_FILE_CLOSE, ID_VIEW_FIT_IMAGE}) {
        EXPECT_FALSE(MenuItem(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(MenuItem(ID_FILE_OPEN)->isEnabled());
    EXPECT_FALSE(ToolbarButtonEnabled(frame, ID_FILE_SAVE_AS));
    EXPECT_FALSE(ToolbarButtonEnabled(frame, ID_VIEW_FIT_IMAGE));
    EXPECT_TRUE(ToolbarButtonEnabled(frame, ID_FILE_OPEN));
    EXPECT_TRUE(ToolbarButtonEnabled(frame, ID_APP_ABOUT));

    OpenThroughDialog(SaveDetailedPicture("a.png", 300, 200));
    // The buttons change their state in the idle pass, not through a menu signal, so one has to
    // run after the open.
    RunIdle();
    EXPECT_TRUE(ToolbarButtonEnabled(frame, ID_FILE_SAVE_AS));
    EXPECT_TRUE(ToolbarButtonEnabled(frame, ID_VIEW_FIT_IMAGE));
}

TEST_F(ViewerStart, WritesItsDesktopEntryIntoTheUsersApplicationsFolder) {
    // The per-user data folder; the entry goes to applications and the icon to icons/hicolor below
    // it.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // A name of its own: the installed viewer's korvel.desktop stays what the desktop finds.
    EXPECT_FALSE(QFile::exists(data + "/applications/korvel.desktop"));
    QFile entry(data + "/applications/korvel-build-tree.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains("\nName=korvel (build tree)\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nTryExec=" + QCoreApplication::applicationFilePath() + "\n"));
    EXPECT_TRUE(text.contains("Exec=\"")) << text.toStdString();
    // In a desktop entry %F stands for a list of files, so one start can be given several
    // pictures.
    EXPECT_TRUE(text.contains(" %F"));
    EXPECT_TRUE(text.contains("MimeType=image/bmp;"));
    EXPECT_FALSE(text.contains('@')) << text.toStdString();
    EXPECT_TRUE(QFile::exists(data + "/icons/hicolor/32x32/apps/korvel-build-tree.png"));
    // Default applications are the user's own business.
    EXPECT_FALSE(QFile::exists(data + "/applications/mimeapps.list"));
    EXPECT_FALSE(QFile::exists(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) +
                               "/mimeapps.list"));
}

// The icon costs a start more than the rest of the entry, so it is made once for each build of
// the program: an icon older than the program is made anew, a newer one is left as it is.
TEST_F(ViewerStart, MakesItsIconOnceForEachBuildOfTheProgram) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString iconPath = data + "/icons/hicolor/32x32/apps/korvel-build-tree.png";
    // The program file's modification time stands for the build, and the rows place the icon a day
    // before it or a minute after it.
    const QDateTime built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    struct Row {
        const char* name;
        QDateTime iconTime;
        bool madeAnew;
    };
    const Row rows[] = {
        {"older than the program", built.addDays(-1), true},
        {"newer than the program", built.addSecs(60), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // The block closes the file before the viewer looks at it. The flush comes before the
            // time is set, because a write that reached the disk later would replace that time
            // with the present one.
            QFile icon(iconPath);
            ASSERT_TRUE(icon.open(QIODevice::WriteOnly | QIODevice::Truncate));
            icon.write("not a picture");
            ASSERT_TRUE(icon.flush());
            ASSERT_TRUE(icon.setFileTime(row.iconTime, QFileDevice::FileModificationTime));
        }
        app->RegisterShellFileTypes(TRUE);
        // The planted text does not load as an image, so a picture that loads shows the icon was
        // made anew, and a null one that it was left alone.
        EXPECT_EQ(!QImage(iconPath).isNull(), row.madeAnew);
        if (row.madeAnew) {
            // A new icon must not be older than the program, or the next start would make it
            // again.
            EXPECT_GE(QFileInfo(iconPath).lastModified(), built);
        }
    }
}

TEST_F(ViewerStart, AboutShowsTheNameAndTheLibraryNote) {
    Choose(ID_APP_ABOUT);
    ASSERT_EQ(responder->dialogs.size(), 1u);
    const RecordedDialog& about = responder->dialogs.front();
    EXPECT_EQ(about.templateId, IDD_ABOUTBOX);
    EXPECT_EQ(about.title, "About");
    ASSERT_EQ(about.texts.size(), 3u);
    EXPECT_EQ(about.texts[0], "Ombrix v5.0");
    EXPECT_EQ(about.texts[1], "OK");
    // The note is searched for its sentence and its link and not compared whole, so the wording
    // around them may change.
    EXPECT_NE(about.texts[2].find("This program uses FreeImage, a free, open source image library "
                                  "supporting all common bitmap formats."),
              std::string::npos);
    EXPECT_NE(about.texts[2].find("<a href=\"https://freeimage.sourceforge.io\">"),
              std::string::npos)
        << about.texts[2];
}

TEST_F(ViewerStart, AMenuPromptGivesWayToThePathOnceTheMenuHasClosed) {
    const std::string path = SaveDetailedPicture("a.png", 300, 200);
    OpenThroughDialog(path);
    emit FileMenu()->aboutToShow();
    // Stands in for the pointer resting on the item, which puts the command's prompt into the
    // first pane.
    emit FileMenu()->hovered(MenuItem(ID_FILE_OPEN));
    RunIdle();
    EXPECT_EQ(PaneText(0), "Open an existing document");
    emit FileMenu()->aboutToHide();
    // Closing the menu brings back "Ready" at once; the picture's path returns only with the idle
    // pass that follows.
    EXPECT_EQ(PaneText(0), "Ready");
    RunIdle();
    EXPECT_EQ(PaneText(0), path);
}

TEST_F(ViewerStart, TheViewMenuShowsAndHidesTheBarsWithTheirCheckMarks) {
    Choose(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(frame->m_wndToolBar.Widget()->isHidden());
    Choose(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(frame->m_wndStatusBar.Widget()->isHidden());
    // The check marks are refreshed as the menu opens, so the signal comes after the commands and
    // before the marks are read.
    emit ViewMenuOf(frame)->aboutToShow();
    EXPECT_FALSE(MenuItem(ID_VIEW_TOOLBAR)->isChecked());
    // Only the toolbar is brought back. The status bar stays hidden, which shows that the two
    // marks follow their own bars.
    Choose(ID_VIEW_TOOLBAR);
    emit ViewMenuOf(frame)->aboutToShow();
    EXPECT_TRUE(MenuItem(ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_FALSE(MenuItem(ID_VIEW_STATUS_BAR)->isChecked());
}

TEST_F(ViewerStart, IdleLeavesReadyAloneWithoutAPicture) {
    // Without an open picture the idle pass has no path to show and must not blank or replace the
    // text.
    frame->SetMessageText("Ready");
    RunIdle();
    EXPECT_EQ(PaneText(0), "Ready");
}

TEST_F(ViewerStart, ExitWithAPictureOpenClosesItFirst) {
    OpenThroughDialog(SaveDetailedPicture("a.png", 300, 200));
    Choose(ID_APP_EXIT);
    // After the exit the document holds neither picture nor display thread, and the application no
    // longer points to a main window.
    EXPECT_EQ(doc->m_pPicture, nullptr);
    EXPECT_EQ(doc->m_pDisplayThread, nullptr);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
}

}  // namespace
