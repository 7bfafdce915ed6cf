/*
 * Saves the open picture through the Save As command and compares the written BMP, the boxes shown
 * and the files left in the folder. The answers to file dialogs and message boxes are queued on
 * the responder before the command is chosen, because they are used up while it runs. The failure
 * tests check that a file about to be replaced keeps its old bytes and that nothing half-written
 * stays beside it. To fail a save at a chosen moment, the test program puts its own fsync in front
 * of the C library's.
 */
#include "ViewerFixture.h"

#include "display/DisplayThread.h"
#include "platform/thread/Messages.h"
#include "res/resource.h"
#include "support/SmallFileSystem.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QTest>

#include <dlfcn.h>
#include <sys/stat.h>

#include <gmock/gmock.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>

namespace {

// While set, syncing a regular file runs this instead: a test's way into the moment between
// the writing of a saved picture and its taking the target's name.
std::function<int(int)> fsyncOfAFile;

}  // namespace

// Calls from the program resolve to this definition first, and RTLD_NEXT finds the C library's own
// behind it. The hook gets a call only while it is set and the descriptor is a regular file;
// pipes, folders and descriptors that fstat rejects go to the real function.
extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    struct stat file {};
    if (fsyncOfAFile && fstat(fd, &file) == 0 && S_ISREG(file.st_mode)) {
        return fsyncOfAFile(fd);
    }
    return real(fd);
}

namespace {

using testing::ElementsAre;

class ViewerSave : public ViewerFixture {
  protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        // An 8-bit picture with a palette of its own: the saved file must keep both.
        BitmapHandle picture = MakeRandomPicture(37, 23, 8, 5);
        RGBQUAD* palette = FreeImage_GetPalette(picture.get());
        for (int i = 0; i < 256; ++i) {
            // Entry 10 becomes {10, 245, 5, 0}. The first component is the index itself, so no two
            // entries are alike, and a save that put a grey ramp in their place would fail the
            // comparison.
            palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                                 static_cast<BYTE>(i / 2), 0};
        }
        // The copy is taken before the viewer sees the picture, so the tests compare against
        // pixels and palette that the viewer cannot have touched.
        original.reset(FreeImage_Clone(picture.get()));
        OpenThroughDialog(SavePicture("palette.bmp", picture.get()));
    }

    std::string InFolder(const char* name) const { return folder.filePath(name).toStdString(); }

    BitmapHandle original;
};

TEST_F(ViewerSave, WritesThePictureAsABmpOfItsOwnSizeDepthAndPaletteAddingTheExtension) {
    // The name is given without an extension; the load below expects the save to have added .bmp.
    responder->QueueFile(InFolder("copy"));
    Choose(ID_FILE_SAVE_AS);
    ASSERT_FALSE(responder->fileRequests.back().open);
    ASSERT_EQ(responder->fileRequests.back().filters.size(), 1u);
    EXPECT_EQ(responder->fileRequests.back().filters[0].text, "Bmp files");

    BitmapHandle saved(FreeImage_Load(FIF_BMP, InFolder("copy.bmp").c_str(), 0));
    ASSERT_TRUE(saved);
    EXPECT_EQ(FreeImage_GetWidth(saved.get()), 37u);
    EXPECT_EQ(FreeImage_GetHeight(saved.get()), 23u);
    EXPECT_EQ(FreeImage_GetBPP(saved.get()), 8u);
    // The comparison covers the whole palette, 256 entries of 4 bytes, with the reserved byte of
    // each.
    EXPECT_EQ(std::memcmp(FreeImage_GetPalette(saved.get()), FreeImage_GetPalette(original.get()),
                          256 * sizeof(RGBQUAD)),
              0);
    // At 8 bits a row holds 37 bytes of pixels, padded to 40. Only the 37 are compared, because
    // the padding is no part of the picture.
    for (unsigned y = 0; y < 23; ++y) {
        EXPECT_EQ(std::memcmp(FreeImage_GetScanLine(saved.get(), y),
                              FreeImage_GetScanLine(original.get(), y), 37),
                  0);
    }
    // Saving a copy does not make it the open document: the path is still that of the source.
    EXPECT_EQ(doc->m_strPath, InFolder("palette.bmp"));
    EXPECT_TRUE(responder->boxes.empty());
}

TEST_F(ViewerSave, APictureBmpCannotHoldIsSavedAsItIsShownAndSaysSo) {
    BitmapHandle deep(FreeImage_AllocateT(FIT_RGB16, 5, 3, 48));
    for (unsigned y = 0; y < 3; ++y) {
        auto* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(deep.get(), y));
        std::fill(row, row + 5, FIRGB16{0xFFFF, 0x8000, 0x0100});
    }
    OpenThroughDialog(SavePicture("deep.tif", deep.get()));
    responder->QueueFile(InFolder("deep.bmp"));
    Choose(ID_FILE_SAVE_AS);

    BitmapHandle saved(FreeImage_Load(FIF_BMP, InFolder("deep.bmp").c_str(), 0));
    ASSERT_TRUE(saved);
    EXPECT_EQ(FreeImage_GetBPP(saved.get()), 24u);
    EXPECT_EQ(FreeImage_GetWidth(saved.get()), 5u);
    const BYTE* pixel = FreeImage_GetScanLine(saved.get(), 1);
    // FreeImage keeps 24-bit pixels in the order blue, green, red, and each channel keeps its high
    // byte: blue 0x0100 becomes 0x01, green 0x8000 becomes 0x80 and red 0xFFFF becomes 0xFF.
    EXPECT_THAT(std::vector<int>(pixel, pixel + 3), ElementsAre(0x01, 0x80, 0xFF));
    EXPECT_EQ(responder->BoxTexts(),
              std::vector<std::string>{"BMP cannot hold the picture's 16 bits a channel: it was "
                                       "saved as it is shown, at 8 bits a channel."});
}

TEST_F(ViewerSave, AsksBeforeReplacingAFileAndAsksForAnotherNameOnNo) {
    const std::string existing = SaveTextFile("taken.bmp");
    responder->QueueFile(existing);
    responder->QueueAnswer(IDNO);
    // The No brings the file dialog up again; this answer gives it no name, which ends the command
    // without a save.
    responder->QueueFile(std::nullopt);
    Choose(ID_FILE_SAVE_AS);
    ASSERT_EQ(responder->boxes.size(), 1u);
    EXPECT_EQ(responder->boxes[0].text, "taken.bmp already exists.\nDo you want to replace it?");
    EXPECT_EQ(responder->fileRequests.size(), 3u);  // the open, then the save twice
    // The file still holds text, which does not load as a BMP. A picture here would mean that it
    // was overwritten in spite of the No.
    EXPECT_FALSE(FreeImage_Load(FIF_BMP, existing.c_str(), 0));

    responder->QueueFile(existing);
    responder->QueueAnswer(IDYES);
    Choose(ID_FILE_SAVE_AS);
    BitmapHandle saved(FreeImage_Load(FIF_BMP, existing.c_str(), 0));
    EXPECT_TRUE(saved);
}

TEST_F(ViewerSave, AFailedSaveIsReported) {
    // The folder does not exist, so no file can be created at this path.
    responder->QueueFile(InFolder("no-such-folder/copy.bmp"));
    Choose(ID_FILE_SAVE_AS);
    EXPECT_THAT(responder->BoxTexts(), ElementsAre("The file can not be saved"));
    ASSERT_FALSE(responder->boxes.empty());
    EXPECT_EQ(responder->boxes.back().caption, "korvel");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(InFolder("no-such-folder/copy.bmp"))));
    EXPECT_NE(doc->m_pPicture, nullptr);
}

TEST_F(ViewerSave, OnAFullDiskThePictureItWouldReplaceStaysAsItWas) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("small"));
    SmallFileSystem disk(InFolder("small"));
    // The small disk cannot be mounted on every machine; there the test is skipped with the reason
    // and does not fail.
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Reason();
    }
    const std::string target = SavePicture("small/kept.bmp", original.get());
    // The bytes are read before the save, as the yardstick for the check that the target is
    // unchanged afterwards.
    const std::string before = ReadWholeFile(target);
    ASSERT_FALSE(before.empty());
    // Far more than the few KiB the disk has left.
    const std::string large = SaveDetailedPicture("large.bmp", 160, 120);
    OpenThroughDialog(large);

    responder->QueueFile(target);
    responder->QueueAnswer(IDYES);
    Choose(ID_FILE_SAVE_AS);
    EXPECT_TRUE(ReadWholeFile(target) == before) << "the picture at " << target << " has changed";
    // The target is the only name on the disk, so the failed save has left no partial file behind.
    EXPECT_THAT(NamesIn(disk.Folder()), ElementsAre("kept.bmp"));
    EXPECT_THAT(responder->BoxTexts(),
                ElementsAre("kept.bmp already exists.\nDo you want to replace it?",
                            "The file can not be saved"));
    EXPECT_EQ(responder->boxes.back().caption, "korvel");
    EXPECT_NE(doc->m_pPicture, nullptr);
    EXPECT_EQ(doc->m_strPath, large);
}

// FreeImage's callback serves the whole process: what the display worker reports while a save
// runs is the worker's own box, and the save still reports its own failure.
TEST_F(ViewerSave, AFailedSaveReportsItselfWhateverTheDisplayWorkerSaysMeanwhile) {
    const std::string target = SavePicture("kept.bmp", original.get());
    const std::string before = ReadWholeFile(target);
    // The worker finishes its pending work first, so that the task posted from the hook is not
    // held up behind it.
    WaitForThreadIdleHandlingSentMessages(*doc->m_pDisplayThread);
    const DWORD worker = doc->m_pDisplayThread->m_nThreadID;
    // This runs inside the save, at its sync. It has the worker speak through FreeImage's
    // callback, waits until that is done, and then fails as the real fsync would, with -1 and
    // errno set. The wait is what puts the worker's message in the middle of the save.
    fsyncOfAFile = [worker](int) {
        std::promise<void> spoken;
        PostThreadTask(worker, [&spoken] {
            FreeImage_OutputMessageProc(FIF_PNG, "said by the display worker");
            spoken.set_value();
        });
        EXPECT_EQ(spoken.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
        errno = EIO;
        return -1;
    };
    responder->QueueFile(target);
    responder->QueueAnswer(IDYES);
    Choose(ID_FILE_SAVE_AS);
    // The hook is global and names this test's worker thread, so it is cleared as soon as the save
    // returns; left set, it would catch later saves as well.
    fsyncOfAFile = nullptr;

    const std::string workers = "PNG said by the display worker";
    // The worker's box may come up after the save has returned, so the test waits until it is the
    // last one before it compares the whole list.
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<std::string> texts = responder->BoxTexts();
        return !texts.empty() && texts.back() == workers;
    }));
    EXPECT_THAT(responder->BoxTexts(),
                ElementsAre("kept.bmp already exists.\nDo you want to replace it?",
                            "The file can not be saved", workers));
    EXPECT_TRUE(ReadWholeFile(target) == before) << "the picture at " << target << " has changed";
    EXPECT_THAT(NamesIn(folder.path().toStdString()), ElementsAre("kept.bmp", "palette.bmp"));
}

TEST_F(ViewerSave, CtrlSSavesAs) {
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    responder->QueueFile(InFolder("by-key"));
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
    // The first request is the open in SetUp, the second the save that the key started.
    ASSERT_EQ(responder->fileRequests.size(), 2u);
    EXPECT_FALSE(responder->fileRequests.back().open);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(InFolder("by-key.bmp"))));
}

}  // namespace
