// The one open for the viewer and korvel-render: which pictures are shown, the form they are
// drawn through, and what the user is told of the others.
#include "LoaderFixture.h"

#include "loading/OpenPolicy.h"

#include <optional>

namespace {

// A flat 8-bit picture of one colour that is no grey: its form is 24-bit colour.
BitmapHandle PalettePicture() {
    BitmapHandle picture = MakeFlatPicture(6, 4, 8, 3);
    // RGBQUAD lists blue, green, red and a reserved byte, so entry 3 is blue 40, green 90, red
    // 200. It is the entry the flat picture's pixels point at; unequal channels keep the palette
    // from passing as grey.
    FreeImage_GetPalette(picture.get())[3] = RGBQUAD{40, 90, 200, 0};
    return picture;
}

class OpenPolicy : public LoaderFixture {
  protected:
    // What the taker was handed.
    struct Taken {
        LoadedPictureHandle picture;
        std::optional<DisplayForm> display;
        // Tells a taker that was never called from one that was called with an empty picture or
        // form.
        int calls = 0;
    };

    // The callback keeps a reference to the record, so the record must outlive the open it is
    // passed to.
    TakeOpenedPicture Taker(Taken& taken) {
        return [&taken](LoadedPictureHandle picture, std::optional<DisplayForm> display) {
            taken.picture = std::move(picture);
            taken.display = std::move(display);
            ++taken.calls;
        };
    }
};

TEST_F(OpenPolicy, ThePictureThatCanBeShownIsTheOneTheDisplayFormCanBeMadeOf) {
    BitmapHandle grey16(FreeImage_AllocateT(FIT_UINT16, 4, 3, 16));
    BitmapHandle complex(FreeImage_AllocateT(FIT_COMPLEX, 4, 3, 128));
    BitmapHandle palette = PalettePicture();
    for (FIBITMAP* picture : {grey16.get(), complex.get(), palette.get()}) {
        // Agreement alone would also hold if both gave the same wrong answer, so the two checks
        // after the loop pin one yes and one no.
        EXPECT_EQ(CanDisplayPicture(picture), CanDisplay(picture));
    }
    EXPECT_TRUE(CanDisplayPicture(grey16.get()));
    EXPECT_FALSE(CanDisplayPicture(complex.get()));
}

TEST_F(OpenPolicy, AnOpenedFileComesWithTheFormItIsDrawnThrough) {
    const std::string path = PathOf("palette.png");
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, PalettePicture().get(), path.c_str(), 0));
    Taken taken;
    EXPECT_EQ(OpenPictureFile(path, Taker(taken)), OpenOutcome::kShown);
    EXPECT_EQ(taken.calls, 1);
    ASSERT_TRUE(taken.picture);
    // The picture itself keeps its 8 bits; the 24-bit colour is in a separate copy held by the
    // form.
    EXPECT_EQ(FreeImage_GetBPP(taken.picture.get()), 8u);
    ASSERT_TRUE(taken.display);
    ASSERT_TRUE(taken.display->IsCopy());
    FIBITMAP* colour = taken.display->Colour();
    EXPECT_EQ(FreeImage_GetBPP(colour), 24u);
    // FreeImage counts scan lines from the bottom, which makes no difference in a flat picture.
    const BYTE* pixel = FreeImage_GetScanLine(colour, 0);
    EXPECT_EQ(pixel[FI_RGBA_RED], 200);
    EXPECT_EQ(pixel[FI_RGBA_GREEN], 90);
    EXPECT_EQ(pixel[FI_RGBA_BLUE], 40);
    EXPECT_TRUE(shown.empty());
}

TEST_F(OpenPolicy, APictureWithoutAFormIsTakenAndRefusedForWantOfMemory) {
    LoadResult loaded;
    // Ownership passes from one handle type to the other. PrepareDisplay is not called, so the
    // form stays empty although this picture could have one, and that pairing is what gets
    // reported as lack of memory.
    loaded.picture.reset(PalettePicture().release());
    Taken taken;
    EXPECT_EQ(ConcludeOpen(std::move(loaded), Taker(taken)), OpenOutcome::kRefused);
    EXPECT_EQ(taken.calls, 1);
    EXPECT_TRUE(taken.picture);
    EXPECT_FALSE(taken.display);
    EXPECT_EQ(shown, std::vector<std::string>{"There is not enough memory to show the picture."});
}

TEST_F(OpenPolicy, APictureNoFormCanBeMadeOfIsTakenAndRefused) {
    LoadResult loaded;
    loaded.picture.reset(FreeImage_AllocateT(FIT_COMPLEX, 4, 3, 128));
    // Leaves the form empty, as in the test before, but here the picture's type rules it out, so
    // the message names the type and not memory.
    PrepareDisplay(loaded);
    EXPECT_FALSE(loaded.display);
    Taken taken;
    EXPECT_EQ(ConcludeOpen(std::move(loaded), Taker(taken)), OpenOutcome::kRefused);
    EXPECT_EQ(taken.calls, 1);
    EXPECT_EQ(shown, std::vector<std::string>{
                         "Displaying the non-FIT_BITMAP files is currently not implemented."});
}

TEST_F(OpenPolicy, AFileThatDoesNotLoadIsReportedAndNothingIsTaken) {
    Taken taken;
    EXPECT_EQ(OpenPictureFile(PathOf("missing.png"), Taker(taken)), OpenOutcome::kNotLoaded);
    EXPECT_EQ(taken.calls, 0);
    // Stops the test here if nothing was shown, since back() on an empty vector is undefined.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "The file can not be opened");
}

}  // namespace
