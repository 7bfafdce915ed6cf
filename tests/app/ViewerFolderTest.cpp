// The pictures beside the open one: Space and Backspace, Right and Left while the picture fits
// across, the folder's ends, the picture decoded ahead, the trash and the clipboard.
#include "ViewerFixture.h"

#include "display/DisplayThread.h"
#include "platform/ui/CommandLineInfo.h"
#include "res/resource.h"
#include "support/TestPictures.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>

namespace {

// Opens a2.png, the middle of a1, a2, a10 in natural order, so there is a neighbour on both sides.
// Plain text order would put a10 between a1 and a2, and the steps would land on other widths.
class ViewerFolder : public ViewerFixture {
  protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        // Told apart by their widths.
        for (const auto& [name, width] :
             {std::pair{"a10.png", 110u}, {"a2.png", 102u}, {"a1.png", 101u}, {"notes.txt", 0u}}) {
            // Width 0 marks the text file. For pictures the width is also the seed.
            paths[name] = width ? SaveDetailedPicture(name, width, 80, width) : SaveTextFile(name);
        }
        OpenThroughDialog(paths["a2.png"]);
    }

    // The key, and the open it may have started, and the frame of what it shows.
    void Key(Qt::Key key) {
        // keyClick delivers the key before it returns, so an open started by it is already under
        // way when the wait begins.
        QTest::keyClick(frame, key);
        ASSERT_TRUE(WaitForOpen());
        // The document may be without a display thread, and then there is no frame to wait for.
        if (doc->m_pDisplayThread) {
            WaitForThreadIdleHandlingSentMessages(*doc->m_pDisplayThread);
        }
        QTest::qWait(20);
    }

    // The width tells which picture is shown: 101 is a1, 102 is a2, 110 is a10, and 0 means none.
    unsigned ShownWidth() const {
        return doc->m_pPicture ? FreeImage_GetWidth(doc->m_pPicture) : 0;
    }

    std::map<std::string, std::string> paths;
};

struct StepRow {
    const char* name;
    std::vector<Qt::Key> keys;
    unsigned width;       // of the picture shown after them
    const char* message;  // in the message pane; the path when empty
};

class ViewerStep : public ViewerFolder, public testing::WithParamInterface<StepRow> {};

TEST_P(ViewerStep, OpensThePictureBesideInNaturalOrder) {
    const StepRow& row = GetParam();
    for (const Qt::Key key : row.keys) {
        Key(key);
    }
    EXPECT_EQ(ShownWidth(), row.width);
    // The number in the name is the width less 100, so 110 gives a10.png.
    const std::string path = paths["a" + std::to_string(row.width - 100) + ".png"];
    EXPECT_EQ(doc->m_strPath, path);
    // A step past either end leaves the picture and its path alone and changes only the pane's
    // text.
    EXPECT_EQ(PaneText(0), *row.message ? std::string(row.message) : path);
    EXPECT_TRUE(responder->boxes.empty());
}

// The rows start from a2. ThereAndBack goes to a10, back to a2 and on to a1, hence 101.
INSTANTIATE_TEST_SUITE_P(
    Rows, ViewerStep,
    testing::Values(
        StepRow{"SpaceIsTheNext", {Qt::Key_Space}, 110, ""},
        StepRow{"BackspaceThePrevious", {Qt::Key_Backspace}, 101, ""},
        StepRow{"RightWhileItFits", {Qt::Key_Right}, 110, ""},
        StepRow{"LeftWhileItFits", {Qt::Key_Left}, 101, ""},
        StepRow{"PastTheLast",
                {Qt::Key_Space, Qt::Key_Space},
                110,
                "This is the last picture of the folder"},
        StepRow{"BeforeTheFirst",
                {Qt::Key_Backspace, Qt::Key_Backspace},
                101,
                "This is the first picture of the folder"},
        StepRow{"ThereAndBack", {Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Backspace}, 101, ""}),
    [](const testing::TestParamInfo<StepRow>& info) { return info.param.name; });

TEST_F(ViewerFolder, RightScrollsInsteadWhileThePictureIsWiderThanTheView) {
    for (int step = 0; step < 30; ++step) {
        Key(Qt::Key_Plus);
    }
    // The small picture has to outgrow the view first; without a scroll range, Right would step to
    // a10.
    ASSERT_GT(view->GetScrollLimit().x, 0);
    view->ScrollToPosition(CPoint(0, 0));
    Key(Qt::Key_Right);
    EXPECT_EQ(ShownWidth(), 102u);
    EXPECT_GT(view->GetScrollPosition().x, 0);
}

TEST_F(ViewerFolder, TheNextPictureIsDecodedAheadAndTakenWhenSteppedTo) {
    EXPECT_EQ(doc->PictureAhead().Path(), paths["a10.png"]);
    // The decode must be finished before the step, or the step could not take the picture at once.
    ASSERT_TRUE(WaitUntil([&] { return doc->PictureAhead().Finished(); }));
    // Taken at once: no open runs beside the window for it.
    QTest::keyClick(frame, Qt::Key_Space);
    // The key is sent without the Key helper, whose wait would hide an open that did run.
    EXPECT_FALSE(doc->IsOpening());
    EXPECT_EQ(ShownWidth(), 110u);
    EXPECT_EQ(doc->m_strPath, paths["a10.png"]);
    EXPECT_EQ(PaneText(0), paths["a10.png"]);
    EXPECT_TRUE(WaitForAnyZoom());
    // The last picture has none after it.
    EXPECT_TRUE(doc->PictureAhead().Path().empty());
    Key(Qt::Key_Backspace);
    // After a step back to a2 it is still the next picture that is decoded ahead, not the previous
    // one.
    EXPECT_EQ(doc->PictureAhead().Path(), paths["a10.png"]);
}

TEST_F(ViewerFolder, PicturesNamedTogetherOnTheCommandLineAreSteppedThroughInTheirOrder) {
    // The folder has to exist before a picture can be saved in it.
    QDir(folder.path()).mkdir("elsewhere");
    const std::string elsewhere = SaveDetailedPicture("elsewhere/b.png", 120, 80, 120);
    CCommandLineInfo commandLine;
    // The order differs from the folder's and the last picture lies in another folder, so steps
    // through the folder alone could not pass.
    ParseCommandLineArguments({paths["a10.png"], paths["a1.png"], elsewhere}, commandLine);
    app->OpenCommandLinePictures(commandLine);
    ASSERT_TRUE(WaitForOpen());
    EXPECT_EQ(app->CommandLinePictures(),
              (std::vector<std::string>{paths["a10.png"], paths["a1.png"], elsewhere}));
    EXPECT_EQ(ShownWidth(), 110u);
    // The folder has nothing after a10; the named list has.
    EXPECT_EQ(doc->PictureAhead().Path(), paths["a1.png"]);

    Key(Qt::Key_Space);
    EXPECT_EQ(ShownWidth(), 101u);
    EXPECT_EQ(doc->PictureAhead().Path(), elsewhere);
    Key(Qt::Key_Space);
    EXPECT_EQ(ShownWidth(), 120u);
    // A third Space at the end of the list stays on the 120 wide picture.
    Key(Qt::Key_Space);
    EXPECT_EQ(ShownWidth(), 120u);
    EXPECT_EQ(PaneText(0), "This is the last picture of the folder");
    // Two steps back pass a1 and reach a10, the first of the list; the third finds nothing before
    // it.
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(ShownWidth(), 110u);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(ShownWidth(), 110u);
    EXPECT_EQ(PaneText(0), "This is the first picture of the folder");
    EXPECT_TRUE(responder->boxes.empty()) << testing::PrintToString(responder->BoxTexts());
}

TEST_F(ViewerFolder, APictureOfTheNamedListThatGoesToTheTrashLeavesTheList) {
    QDir(folder.path()).mkdir("elsewhere");
    const std::string elsewhere = SaveDetailedPicture("elsewhere/b.png", 120, 80, 120);
    CCommandLineInfo commandLine;
    ParseCommandLineArguments({paths["a10.png"], paths["a1.png"], elsewhere}, commandLine);
    app->OpenCommandLinePictures(commandLine);
    ASSERT_TRUE(WaitForOpen());
    Key(Qt::Key_Space);
    ASSERT_EQ(ShownWidth(), 101u);
    // The answer must be waiting before the key, as the question is asked while the key is
    // handled.
    responder->QueueAnswer(IDYES);
    Key(Qt::Key_Delete);
    ASSERT_TRUE(WaitForOpen());
    // The list is now a10 and elsewhere/b.png, and the one after the deleted picture is opened.
    EXPECT_EQ(ShownWidth(), 120u);
    // Had a1 stayed in the list, this step would try the deleted file instead of reaching a10.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(ShownWidth(), 110u);
}

TEST_F(ViewerFolder, OnePictureOnTheCommandLineStepsThroughItsFolder) {
    CCommandLineInfo commandLine;
    ParseCommandLineArguments({paths["a1.png"]}, commandLine);
    app->OpenCommandLinePictures(commandLine);
    ASSERT_TRUE(WaitForOpen());
    // A single named picture is kept as a list of one, yet the steps go through the folder: 101,
    // 102, 110.
    EXPECT_EQ(app->CommandLinePictures(), std::vector<std::string>{paths["a1.png"]});
    EXPECT_EQ(ShownWidth(), 101u);
    Key(Qt::Key_Space);
    EXPECT_EQ(ShownWidth(), 102u);
    Key(Qt::Key_Space);
    EXPECT_EQ(ShownWidth(), 110u);
}

TEST_F(ViewerFolder, ABrokenPictureIsSteppedOver) {
    // The folder changes after a2 was opened and now reads a1, a2, a5, a7, so the step has to find
    // files that were not there at the open.
    QFile::remove(QString::fromStdString(paths["a10.png"]));
    const std::string broken = SaveTextFile("a5.png");
    SaveDetailedPicture("a7.png", 107, 80);
    Key(Qt::Key_Space);
    EXPECT_EQ(responder->BoxTexts(), std::vector<std::string>{"The file can not be opened"});
    // The failed open leaves a2 on show.
    EXPECT_EQ(ShownWidth(), 102u);
    // The next step counts from the broken a5 and not from the shown a2, or it would run into a5
    // again.
    Key(Qt::Key_Space);
    EXPECT_EQ(ShownWidth(), 107u);
}

TEST_F(ViewerFolder, APictureThatCannotBeShownIsSteppedOver) {
    // Complex numbers are the one kind of picture that has no display form.
    const BitmapHandle complex(FreeImage_AllocateT(FIT_COMPLEX, 105, 80));
    ASSERT_NE(complex, nullptr);
    SavePicture("a5.tif", complex.get());
    Key(Qt::Key_Space);
    EXPECT_EQ(responder->BoxTexts(),
              std::vector<std::string>{
                  "Displaying the non-FIT_BITMAP files is currently not implemented."});
    // Unlike a file that cannot be read, this one takes the place of a2, and the document is left
    // without a picture.
    EXPECT_EQ(doc->m_pPicture, nullptr);
    Key(Qt::Key_Space);
    EXPECT_EQ(ShownWidth(), 110u);
    // The order is a2, a5, a10, so the first step back from a10 meets a5 again and the second
    // reaches a2.
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(ShownWidth(), 102u);
}

TEST_F(ViewerFolder, DeleteAsksThenMovesThePictureToTheTrashAndOpensTheNext) {
    responder->QueueAnswer(IDNO);
    Key(Qt::Key_Delete);
    ASSERT_EQ(responder->boxes.size(), 1u);
    EXPECT_EQ(responder->boxes[0].text, "Move a2.png to the trash?");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(paths["a2.png"])));
    // Answering no leaves both the file and the picture on show.
    EXPECT_EQ(ShownWidth(), 102u);

    responder->QueueAnswer(IDYES);
    Key(Qt::Key_Delete);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(paths["a2.png"])));
    // The home trash of the desktop standard keeps the files themselves in Trash/files.
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    EXPECT_TRUE(QFile::exists(trash + "/a2.png"));
    EXPECT_EQ(ShownWidth(), 110u);

    // At the folder's end the previous picture takes its place.
    Key(Qt::Key_Delete);
    EXPECT_EQ(ShownWidth(), 101u);
}

TEST_F(ViewerFolder, CopyPutsThePictureOnTheClipboard) {
    // Cleared first, so that an image found later can only come from the key.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(frame, Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(102, 80));
    // Top left pixel: the picture's top row is FreeImage's last.
    const BYTE* top = FreeImage_GetScanLine(doc->m_pPicture, 79);
    // The FI_RGBA constants give each channel's place in the pixel, which differs between
    // platforms.
    EXPECT_EQ(copied.pixel(0, 0), qRgb(top[FI_RGBA_RED], top[FI_RGBA_GREEN], top[FI_RGBA_BLUE]));
}

}  // namespace
