/*
 * Sends drag events straight to the main frame and checks which picture, path, recent entry or
 * message box comes of them. Drop delivers an enter and then a drop that share one mime object,
 * and waits for the open to end, so a test can read the document once it returns. Tests of ignored
 * drops compare with the state before the drop, an open picture or none, and expect no boxes.
 */
#include "ViewerFixture.h"

#include "platform/ui/RecentFileList.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

class ViewerDrop : public ViewerFixture {
  protected:
    void Drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPointF at(50, 50);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent returns after delivery, so the events and data can live on the stack.
        QCoreApplication::sendEvent(frame, &drop);
        EXPECT_TRUE(WaitForOpen());
    }
    static QUrl File(const std::string& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path));
    }
};

TEST_F(ViewerDrop, OpensOnlyTheFirstFileExactlyAsDropped) {
    const std::string first = SaveDetailedPicture("Holiday.PnG", 640, 480);
    const std::string second = SaveDetailedPicture("second.png", 640, 480, 2);
    Drop({File(first), File(second)});
    ASSERT_TRUE(WaitForAnyZoom());
    EXPECT_EQ(doc->m_strPath, first);
    EXPECT_EQ(PaneText(0), first);
    EXPECT_EQ((*app->m_pRecentFileList)[0], first);
    // The empty second entry shows that the other dropped file was not recorded.
    EXPECT_EQ((*app->m_pRecentFileList)[1], "");
}

TEST_F(ViewerDrop, ReplacesTheOpenPicture) {
    OpenThroughDialog(SaveDetailedPicture("a.png", 640, 480));
    const std::string dropped = SaveDetailedPicture("b.bmp", 320, 240, 3);
    Drop({File(dropped)});
    EXPECT_EQ(doc->m_strPath, dropped);
}

struct IgnoredRow {
    const char* name;
    const char* file;
};

class ViewerIgnoredDrop : public ViewerDrop, public testing::WithParamInterface<IgnoredRow> {};

TEST_P(ViewerIgnoredDrop, DoesNothingAndSaysNothing) {
    const std::string open = SaveDetailedPicture("open.png", 640, 480);
    OpenThroughDialog(open);
    // The dropped file does exist, so it is ignored for its name or content and not because it is
    // missing.
    Drop({File(SaveTextFile(GetParam().file))});
    EXPECT_EQ(doc->m_strPath, open);
    EXPECT_NE(doc->m_pPicture, nullptr);
    EXPECT_TRUE(responder->boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, ViewerIgnoredDrop,
                         testing::Values(IgnoredRow{"TextFile", "notes.txt"},
                                         IgnoredRow{"NoDot", "README"}),
                         [](const testing::TestParamInfo<IgnoredRow>& info) {
                             return info.param.name;
                         });

TEST_F(ViewerDrop, IgnoresWhatIsNotALocalFile) {
    Drop({QUrl("https://example.org/picture.png")});
    EXPECT_EQ(doc->m_pPicture, nullptr);
    EXPECT_TRUE(responder->boxes.empty());
}

TEST_F(ViewerDrop, AcceptedButUnreadableIsReportedByTheOpen) {
    // The .png name keeps the drop from being ignored as notes.txt is; the text inside then makes
    // the open fail with a box.
    Drop({File(SaveTextFile("fake.png"))});
    EXPECT_EQ(responder->BoxTexts().back(), "The file can not be opened");
}

}  // namespace
