/*
 * Saves generated pictures of many depths and types, loads each file both through LoadPicture and
 * with FreeImage in the test process, and demands that the two results agree. The yardstick is the
 * direct load and not the generated picture, since a file format need not keep everything the
 * source held. Each row of kRoundTrips names a builder and a file format; the parameterised test
 * builds, saves, loads twice, compares the bitmaps and then compares what both write as BMP. A
 * separate test looks at where the pixels of a large picture lie in memory.
 */
#include "LoaderFixture.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>

namespace {

// At 24 bits a row is 39 bytes in a pitch of 40, while at 32 bits its 52 bytes fill the pitch
// exactly.
constexpr unsigned kWidth = 13;  // odd, so that rows carry padding
constexpr unsigned kHeight = 7;

// Writes raw bytes whatever the pixel type, so float pixels can be any bit pattern, NaN included;
// that does no harm because rows are compared as bytes. The fixed seed gives the same picture on
// every run, and the padding after each line is left alone.
void Randomise(FIBITMAP* picture, std::uint32_t seed) {
    std::mt19937 random(seed);
    const unsigned line = FreeImage_GetLine(picture);
    for (unsigned y = 0; y < FreeImage_GetHeight(picture); ++y) {
        BYTE* row = FreeImage_GetScanLine(picture, static_cast<int>(y));
        for (unsigned x = 0; x < line; ++x) {
            row[x] = static_cast<BYTE>(random());
        }
    }
}

// Above 8 bits there is no palette and the colour loop does not run, so ColourPalette(24) is a
// random picture that differs from a plain one in its resolution.
BitmapHandle ColourPalette(unsigned bpp, unsigned width = kWidth, unsigned height = kHeight) {
    BitmapHandle picture = MakeRandomPicture(width, height, bpp, bpp);
    std::mt19937 random(bpp * 7);
    RGBQUAD* palette = FreeImage_GetPalette(picture.get());
    for (unsigned i = 0; i < FreeImage_GetColorsUsed(picture.get()); ++i) {
        palette[i] = {static_cast<BYTE>(random()), static_cast<BYTE>(random()),
                      static_cast<BYTE>(random()), 0};
    }
    // The two values differ so that swapped axes would show.
    FreeImage_SetDotsPerMeterX(picture.get(), 3780);
    FreeImage_SetDotsPerMeterY(picture.get(), 2835);
    return picture;
}

// Gives the first palette entries alpha values from 0 to 255 in steps of 17, so clear, partly
// clear and opaque colours all occur. The handle is taken by value and handed back, which lets the
// call wrap a builder.
BitmapHandle WithTransparency(BitmapHandle picture) {
    BYTE table[16];
    for (int i = 0; i < 16; ++i) {
        table[i] = static_cast<BYTE>(i * 17);
    }
    // The table holds 16 entries, so a palette of 256 colours gets alpha for its first 16 alone.
    const int count = std::min(16, static_cast<int>(FreeImage_GetColorsUsed(picture.get())));
    FreeImage_SetTransparencyTable(picture.get(), table, count);
    return picture;
}

// Makes index 0 white and the last index black, the reverse of the usual grey ramp. With 2 colours
// the levels are 255 and 0; with 256 they are 255 - i. The division needs at least two colours.
BitmapHandle InvertedGrey(unsigned bpp) {
    BitmapHandle picture = MakeRandomPicture(kWidth, kHeight, bpp, 11);
    RGBQUAD* palette = FreeImage_GetPalette(picture.get());
    const unsigned colours = FreeImage_GetColorsUsed(picture.get());
    for (unsigned i = 0; i < colours; ++i) {
        const auto level = static_cast<BYTE>(255 - i * 255 / (colours - 1));
        palette[i] = {level, level, level, 0};
    }
    return picture;
}

// The conversion returns a new bitmap, which the returned handle owns; the 24-bit original is
// freed on return.
BitmapHandle Sixteen(FIBITMAP* (*convert)(FIBITMAP*)) {
    BitmapHandle colour = MakeRandomPicture(kWidth, kHeight, 24, 16);
    return BitmapHandle(convert(colour.get()));
}

// FreeImage reports a 32-bit picture as having alpha as soon as one pixel's alpha is not 0xFF, so
// every pixel must be set to get the opaque kind.
BitmapHandle Opaque32() {
    BitmapHandle picture = MakeRandomPicture(kWidth, kHeight, 32, 32);
    for (unsigned y = 0; y < kHeight; ++y) {
        auto* row =
            reinterpret_cast<RGBQUAD*>(FreeImage_GetScanLine(picture.get(), static_cast<int>(y)));
        for (unsigned x = 0; x < kWidth; ++x) {
            row[x].rgbReserved = 0xFF;
        }
    }
    return picture;
}

BitmapHandle OfType(FREE_IMAGE_TYPE type, int bpp) {
    BitmapHandle picture(FreeImage_AllocateT(type, kWidth, kHeight, bpp));
    // The type's number serves as the seed, so each type gets its own bytes.
    Randomise(picture.get(), static_cast<std::uint32_t>(type));
    return picture;
}

struct RoundTripCase {
    const char* name;
    FREE_IMAGE_FORMAT format;
    const char* extension;
    // A plain function pointer, so the lambdas in the table cannot capture; the picture is built
    // when its test runs, not when the table is.
    BitmapHandle (*make)();
};

const RoundTripCase kRoundTrips[] = {
    {"Bpp1Bmp", FIF_BMP, "bmp", [] { return MakeRandomPicture(kWidth, kHeight, 1, 1); }},
    {"Bpp1ColourPng", FIF_PNG, "png", [] { return ColourPalette(1); }},
    {"Bpp1MinIsWhiteTiff", FIF_TIFF, "tif", [] { return InvertedGrey(1); }},
    {"Bpp4ColourBmp", FIF_BMP, "bmp", [] { return ColourPalette(4); }},
    {"Bpp4TransparentPng", FIF_PNG, "png", [] { return WithTransparency(ColourPalette(4)); }},
    {"Bpp8GreyBmp", FIF_BMP, "bmp", [] { return MakeRandomPicture(kWidth, kHeight, 8, 8); }},
    {"Bpp8TransparentPng", FIF_PNG, "png", [] { return WithTransparency(ColourPalette(8)); }},
    {"Bpp8MinIsWhiteTiff", FIF_TIFF, "tif", [] { return InvertedGrey(8); }},
    {"Bpp8ColourTiff", FIF_TIFF, "tif", [] { return ColourPalette(8); }},
    {"Bpp16x555Bmp", FIF_BMP, "bmp", [] { return Sixteen(FreeImage_ConvertTo16Bits555); }},
    {"Bpp16x565Bmp", FIF_BMP, "bmp", [] { return Sixteen(FreeImage_ConvertTo16Bits565); }},
    {"Bpp24Bmp", FIF_BMP, "bmp", [] { return ColourPalette(24); }},
    {"Bpp24Png", FIF_PNG, "png", [] { return MakeRandomPicture(kWidth, kHeight, 24, 24); }},
    {"Bpp24Tiff", FIF_TIFF, "tif", [] { return MakeRandomPicture(kWidth, kHeight, 24, 25); }},
    {"Bpp32OpaqueBmp", FIF_BMP, "bmp", Opaque32},
    {"Bpp32AlphaPng", FIF_PNG, "png", [] { return MakeRandomPicture(kWidth, kHeight, 32, 33); }},
    {"Bpp32AlphaTiff", FIF_TIFF, "tif", [] { return MakeRandomPicture(kWidth, kHeight, 32, 34); }},
    {"Grey16Png", FIF_PNG, "png", [] { return OfType(FIT_UINT16, 16); }},
    {"Rgb16Tiff", FIF_TIFF, "tif", [] { return OfType(FIT_RGB16, 48); }},
    {"Rgba16Png", FIF_PNG, "png", [] { return OfType(FIT_RGBA16, 64); }},
    {"FloatTiff", FIF_TIFF, "tif", [] { return OfType(FIT_FLOAT, 32); }},
    // Large enough for FreeImage's own bitmap block to be in the decoder's answer file; the
    // largest is filled on several threads.
    {"Bpp8ColourBmpInTheAnswerFile", FIF_BMP, "bmp",
     [] { return WithTransparency(ColourPalette(8, 1501, 997)); }},
    {"Bpp24PngInTheAnswerFile", FIF_PNG, "png",
     [] { return MakeRandomPicture(1001, 700, 24, 26); }},
    {"Bpp32BmpFilledOnSeveralThreads", FIF_BMP, "bmp",
     [] { return MakeRandomPicture(3001, 3000, 32, 35); }},
};

BitmapHandle InProcessLoad(FREE_IMAGE_FORMAT format, const std::string& path) {
    return BitmapHandle(FreeImage_Load(format, path.c_str(), 0));
}

// Most checks are EXPECTs, so one run lists several differences. The ASSERTs leave this function
// but not the test that called it.
void ExpectSamePicture(FIBITMAP* loaded, FIBITMAP* direct) {
    EXPECT_EQ(FreeImage_GetImageType(loaded), FreeImage_GetImageType(direct));
    EXPECT_EQ(FreeImage_GetWidth(loaded), FreeImage_GetWidth(direct));
    EXPECT_EQ(FreeImage_GetHeight(loaded), FreeImage_GetHeight(direct));
    EXPECT_EQ(FreeImage_GetBPP(loaded), FreeImage_GetBPP(direct));
    EXPECT_EQ(FreeImage_GetPitch(loaded), FreeImage_GetPitch(direct));
    EXPECT_EQ(FreeImage_GetRedMask(loaded), FreeImage_GetRedMask(direct));
    EXPECT_EQ(FreeImage_GetGreenMask(loaded), FreeImage_GetGreenMask(direct));
    EXPECT_EQ(FreeImage_GetBlueMask(loaded), FreeImage_GetBlueMask(direct));
    EXPECT_EQ(FreeImage_GetColorType(loaded), FreeImage_GetColorType(direct));
    EXPECT_EQ(FreeImage_IsTransparent(loaded), FreeImage_IsTransparent(direct));
    EXPECT_EQ(FreeImage_GetTransparentIndex(loaded), FreeImage_GetTransparentIndex(direct));
    EXPECT_EQ(FreeImage_GetDotsPerMeterX(loaded), FreeImage_GetDotsPerMeterX(direct));
    EXPECT_EQ(FreeImage_GetDotsPerMeterY(loaded), FreeImage_GetDotsPerMeterY(direct));
    // Comparing the whole header also covers the fields that have no check of their own above.
    EXPECT_EQ(0, std::memcmp(FreeImage_GetInfoHeader(loaded), FreeImage_GetInfoHeader(direct),
                             sizeof(BITMAPINFOHEADER)));
    // The counts must agree first, or the comparison below could read past the end of the shorter
    // palette.
    ASSERT_EQ(FreeImage_GetColorsUsed(loaded), FreeImage_GetColorsUsed(direct));
    // Without colours there is no palette to point at, and memcmp must not be given a null
    // pointer.
    if (FreeImage_GetColorsUsed(direct) > 0) {
        EXPECT_EQ(0, std::memcmp(FreeImage_GetPalette(loaded), FreeImage_GetPalette(direct),
                                 FreeImage_GetColorsUsed(direct) * sizeof(RGBQUAD)));
    }
    ASSERT_EQ(FreeImage_GetTransparencyCount(loaded), FreeImage_GetTransparencyCount(direct));
    if (FreeImage_GetTransparencyCount(direct) > 0) {
        EXPECT_EQ(0, std::memcmp(FreeImage_GetTransparencyTable(loaded),
                                 FreeImage_GetTransparencyTable(direct),
                                 FreeImage_GetTransparencyCount(direct)));
    }
    for (unsigned y = 0; y < FreeImage_GetHeight(direct); ++y) {
        const int row = static_cast<int>(y);
        // GetLine leaves out the padding, whose bytes carry no picture: 39 of 40 at 24 bits and 13
        // pixels. The ASSERT stops at the first wrong row instead of reporting each one.
        ASSERT_EQ(0, std::memcmp(FreeImage_GetScanLine(loaded, row),
                                 FreeImage_GetScanLine(direct, row), FreeImage_GetLine(direct)))
            << "row " << y;
    }
}

class RoundTrip : public LoaderFixture, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, RebuiltPictureEqualsTheInProcessLoad) {
    const RoundTripCase& row = GetParam();
    BitmapHandle source = row.make();
    ASSERT_NE(source, nullptr);
    const std::string path = PathOf(std::string("picture.") + row.extension);
    ASSERT_TRUE(FreeImage_Save(row.format, source.get(), path.c_str(), 0));

    BitmapHandle direct = InProcessLoad(row.format, path);
    LoadedPictureHandle loaded(LoadPicture(path, 0));
    ASSERT_NE(direct, nullptr);
    ASSERT_NE(loaded, nullptr) << testing::PrintToString(shown);
    ExpectSamePicture(loaded.get(), direct.get());
    EXPECT_TRUE(shown.empty()) << testing::PrintToString(shown);

    // Save As writes the same file from either; FreeImage refuses both for types BMP cannot hold.
    const std::string fromLoaded = PathOf("loaded.bmp");
    const std::string fromDirect = PathOf("direct.bmp");
    const bool savedDirect = FreeImage_Save(FIF_BMP, direct.get(), fromDirect.c_str(), 0);
    EXPECT_EQ(FreeImage_Save(FIF_BMP, loaded.get(), fromLoaded.c_str(), 0), savedDirect);
    // When both saves are refused, the equal results are the whole check.
    if (savedDirect) {
        EXPECT_EQ(ReadBytes(fromLoaded), ReadBytes(fromDirect));
    }
}

// FreeImage's bitmap block holds its header ahead of the pixels, so pixels that the decoder did
// not copy start inside a page.
TEST_F(LoaderFixture, LargePictureIsMappedFromWhereFreeImageDecodedIt) {
    // A row is 3003 bytes padded to 3004, so 700 rows make 2,102,800 bytes, many pages long.
    BitmapHandle source = MakeRandomPicture(1001, 700, 24, 5);
    const std::string path = PathOf("large.bmp");
    ASSERT_TRUE(FreeImage_Save(FIF_BMP, source.get(), path.c_str(), 0));
    LoadedPictureHandle loaded(LoadPicture(path, 0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(reinterpret_cast<std::uintptr_t>(FreeImage_GetBits(loaded.get())) %
                  static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)),
              0u);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Rows, RoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
