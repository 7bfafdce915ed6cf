// JPEGs are decoded with libjpeg's accurate transform and smooth chroma upsampling.
#include "LoaderFixture.h"

#include <cstring>

namespace {

class JpegQuality : public LoaderFixture {};

// Compares the pixel bytes of each row and leaves out the padding at its end. The size is taken
// from `a` alone, so both pictures must have the same width, height and depth.
bool SamePixels(FIBITMAP* a, FIBITMAP* b) {
    const unsigned bytes = FreeImage_GetLine(a);
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y) {
        if (std::memcmp(FreeImage_GetScanLine(a, static_cast<int>(y)),
                        FreeImage_GetScanLine(b, static_cast<int>(y)), bytes) != 0) {
            return false;
        }
    }
    return true;
}

// Sharp colour edges in 4:2:0: the two decodes differ in every block the edges cross.
TEST_F(JpegQuality, ThePictureIsTheAccurateDecode) {
    BitmapHandle stripes(FreeImage_Allocate(64, 32, 24));
    for (unsigned y = 0; y < 32; ++y) {
        BYTE* row = FreeImage_GetScanLine(stripes.get(), static_cast<int>(y));
        for (unsigned x = 0; x < 64; ++x) {
            // Fields of 3 x 5 pixels do not line up with the 2 x 2 pixels that share a chroma
            // sample, so many samples mix both colours.
            const bool red = (x / 3 + y / 5) % 2 == 0;
            row[3 * x + FI_RGBA_RED] = red ? 230 : 20;
            row[3 * x + FI_RGBA_GREEN] = 40;
            row[3 * x + FI_RGBA_BLUE] = red ? 10 : 220;
        }
    }
    const std::string path = PathOf("stripes.jpg");
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, stripes.get(), path.c_str(), JPEG_SUBSAMPLING_420));

    LoadedPictureHandle loaded(LoadPicture(path, 0));
    BitmapHandle accurate(FreeImage_Load(FIF_JPEG, path.c_str(), JPEG_ACCURATE));
    BitmapHandle fast(FreeImage_Load(FIF_JPEG, path.c_str(), JPEG_DEFAULT));
    ASSERT_TRUE(loaded && accurate && fast);
    EXPECT_TRUE(SamePixels(loaded.get(), accurate.get()));
    // Had the two decodes agreed on this picture, the check above would prove nothing; this one
    // shows that the picture tells them apart.
    EXPECT_FALSE(SamePixels(loaded.get(), fast.get()));
}

}  // namespace
