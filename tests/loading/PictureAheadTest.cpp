// The picture decoded ahead: the same picture a load gives, handed over once, and a picture that
// cannot be loaded ahead tells nothing until it is opened.
#include "LoaderFixture.h"

#include "loading/PictureAhead.h"

#include <cstring>
#include <thread>

namespace {

using PictureAhead = LoaderFixture;

TEST_F(PictureAhead, HandsOverThePictureOnceAndOnlyForItsPath) {
    // Random pixels make a shifted or swapped row show up in the comparison below.
    const BitmapHandle made = MakeRandomPicture(37, 21, 24, 5);
    const std::string path = PathOf("next.png");
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, made.get(), path.c_str(), 0));
    CPictureAhead ahead;
    ahead.Start(path);
    EXPECT_EQ(ahead.Path(), path);
    // Asking for another path gives nothing and leaves the waiting picture in place, as the next
    // call shows.
    EXPECT_EQ(ahead.Take(PathOf("other.png")), nullptr);
    // Nothing waits for Finished() first, so Take has to deliver even when the decode is still
    // under way.
    LoadedPictureHandle picture(ahead.Take(path));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(picture.get()), 37u);
    EXPECT_EQ(FreeImage_GetHeight(picture.get()), 21u);
    for (unsigned y = 0; y < 21; ++y) {
        // Compares 37 * 3 = 111 bytes of pixels; the row is padded to 112, and the padding byte
        // may differ.
        EXPECT_EQ(0, std::memcmp(FreeImage_GetScanLine(picture.get(), static_cast<int>(y)),
                                 FreeImage_GetScanLine(made.get(), static_cast<int>(y)), 37 * 3));
    }
    EXPECT_EQ(ahead.Take(path), nullptr);
    EXPECT_TRUE(ahead.Path().empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(PictureAhead, AFileThatCannotBeLoadedShowsNoBox) {
    const BitmapHandle made = MakeFlatPicture(64, 64, 24, 3);
    const std::string path = PathOf("large.png");
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, made.get(), path.c_str(), 0));
    PictureBudget budget;
    // 64 by 64 is 4096 pixels, well over this limit, so the load is refused although the file is
    // sound.
    budget.maxPixels = 100;
    SetPictureBudget(budget);
    CPictureAhead ahead;
    ahead.Start(path);
    EXPECT_EQ(ahead.Take(path), nullptr);
    EXPECT_TRUE(shown.empty());
    // Loaded when asked for, it reports as any open does.
    EXPECT_EQ(LoadPicture(path, 0), nullptr);
    EXPECT_FALSE(shown.empty());
}

TEST_F(PictureAhead, AFileWrittenSinceIsNotHandedOver) {
    const BitmapHandle made = MakeFlatPicture(8, 8, 8, 3);
    const std::string path = PathOf("a.png");
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, made.get(), path.c_str(), 0));
    CPictureAhead ahead;
    ahead.Start(path);
    // The decode must be over before the file is replaced; otherwise it might read the new file,
    // and the picture would not be out of date.
    while (!ahead.Finished()) {
        std::this_thread::yield();
    }
    // One pixel wider and 24-bit, so the file differs in content and not just in when it was
    // written.
    const BitmapHandle other = MakeFlatPicture(9, 8, 24, 3);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, other.get(), path.c_str(), 0));
    EXPECT_EQ(ahead.Take(path), nullptr);
}

TEST_F(PictureAhead, ANewStartGivesUpThePictureBefore) {
    const BitmapHandle made = MakeFlatPicture(8, 8, 8, 3);
    const std::string first = PathOf("a.png"), second = PathOf("b.png");
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, made.get(), first.c_str(), 0));
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, made.get(), second.c_str(), 0));
    CPictureAhead ahead;
    ahead.Start(first);
    // Comes without waiting for the first decode, which may still be running.
    ahead.Start(second);
    // The refused request for the first path must not use up the second picture, which is taken
    // next.
    EXPECT_EQ(ahead.Take(first), nullptr);
    LoadedPictureHandle picture(ahead.Take(second));
    EXPECT_NE(picture, nullptr);
}

}  // namespace
