// What the display draws for each kind of picture: the picture itself where the scalers draw
// it right, else a standard bitmap whose pixels are the colours the picture means.
#include "loading/DisplayForm.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A colour with blue first, as FreeImage stores it on little-endian machines. The expected values
// in the tables follow this order: Rgb(10, 20, 30) appears there as {30, 20, 10}.
struct Bgr {
    BYTE blue, green, red;
    bool operator==(const Bgr&) const = default;
};

// Lets a failed comparison print numbers. Without the conversion to int, the bytes would come out
// as characters.
std::ostream& operator<<(std::ostream& out, const Bgr& c) {
    return out << "(b " << int(c.blue) << ", g " << int(c.green) << ", r " << int(c.red) << ")";
}

// Takes red first, whereas the members of RGBQUAD begin with blue. The palettes in the tables are
// written in this order, the expected pixels in the reverse one.
RGBQUAD Rgb(BYTE red, BYTE green, BYTE blue) {
    return RGBQUAD{blue, green, red, 0};
}

// Pixel x of the bottom row as the canvas would show it: 8-bit grey levels through the ramp.
Bgr ShownPixel(FIBITMAP* bitmap, unsigned x) {
    const BYTE* row = FreeImage_GetScanLine(bitmap, 0);
    switch (FreeImage_GetBPP(bitmap)) {
        case 8:
            return {row[x], row[x], row[x]};
        case 24:
        case 32: {
            const BYTE* pixel = row + x * (FreeImage_GetBPP(bitmap) / 8);
            return {pixel[FI_RGBA_BLUE], pixel[FI_RGBA_GREEN], pixel[FI_RGBA_RED]};
        }
        default:
            // Records the failure and goes on with black, so the caller's comparisons still run. A
            // 1-bit form ends up here, which is why the row for black and white lists no expected
            // pixels.
            ADD_FAILURE() << "the form is " << FreeImage_GetBPP(bitmap) << "-bit";
            return {};
    }
}

// Builds a picture one row high whose width follows from the data: 2 bytes at 4 bits a pixel are 4
// pixels. The palette may have fewer entries than the depth allows, but not more, as it is copied
// over the bitmap's own.
BitmapHandle Palettised(unsigned bpp, std::vector<RGBQUAD> palette, std::vector<BYTE> row) {
    BitmapHandle picture = MakePicture(static_cast<unsigned>(row.size()) * 8 / bpp, 1, bpp);
    std::copy(palette.begin(), palette.end(), FreeImage_GetPalette(picture.get()));
    std::memcpy(FreeImage_GetScanLine(picture.get(), 0), row.data(), row.size());
    return picture;
}

// Builds a row of samples in one of FreeImage's other types. The samples are copied without a
// check against the width, so they must not take more bytes than the row has.
template <typename Sample>
BitmapHandle OfType(FREE_IMAGE_TYPE type, unsigned bpp, std::vector<Sample> samples,
                    unsigned width) {
    BitmapHandle picture(
        FreeImage_AllocateT(type, static_cast<int>(width), 1, static_cast<int>(bpp)));
    std::memcpy(FreeImage_GetScanLine(picture.get(), 0), samples.data(),
                samples.size() * sizeof(Sample));
    return picture;
}

// The masks tell FreeImage which bits belong to which channel. Without them a 16-bit pixel could
// be read as either 5-6-5 or 5-5-5.
BitmapHandle Sixteen(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                     std::vector<WORD> pixels) {
    BitmapHandle picture(
        FreeImage_AllocateT(FIT_BITMAP, static_cast<int>(pixels.size()), 1, 16, red, green, blue));
    std::memcpy(FreeImage_GetScanLine(picture.get(), 0), pixels.data(), pixels.size() * 2);
    return picture;
}

// One kind of picture and the form it should get. The picture is made by a function, so that it
// exists only while its own test runs.
struct FormCase {
    const char* name;
    std::function<BitmapHandle()> make;
    // False when the display is to draw the picture's own bitmap, true when a converted one is
    // needed.
    bool copy;
    unsigned formBpp;           // of the form's colour bitmap
    std::vector<Bgr> expected;  // the bottom row's first pixels, as shown
};

std::vector<RGBQUAD> GreySteps(unsigned entries, unsigned step) {
    std::vector<RGBQUAD> palette;
    for (unsigned i = 0; i < entries; ++i) {
        // Sixteen entries in steps of 17 end at exactly 15 x 17 = 255; two in steps of 128 give
        // black and a middle grey.
        const auto grey = static_cast<BYTE>(i * step);
        palette.push_back(Rgb(grey, grey, grey));
    }
    return palette;
}

const FormCase kFormCases[] = {
    {"GreyRampEightBitsIsDrawnItself",
     [] {
         return MakePicture(2, 1, 8, {{0, 200}});
     },
     false,
     8,
     {{0, 0, 0}, {200, 200, 200}}},
    {"BlackAndWhiteIsDrawnItself", [] { return MakePicture(8, 1, 1, {{0x80}}); }, false, 1, {}},
    {"TwentyFourBitsAreDrawnThemselves",
     [] {
         return MakePicture(1, 1, 24, {{1, 2, 3}});
     },
     false,
     24,
     {{1, 2, 3}}},
    {"ThirtyTwoBitsAreDrawnThemselves",
     [] {
         return MakePicture(1, 1, 32, {{1, 2, 3, 255}});
     },
     false,
     32,
     {{1, 2, 3}}},
    {"ColourPaletteEightBits",
     [] {
         std::vector<RGBQUAD> palette(256, Rgb(0, 0, 0));
         palette[7] = Rgb(10, 20, 30);
         palette[200] = Rgb(255, 128, 0);
         // Four pixels, of which the first two are compared; they use the entries 7 and 200.
         return Palettised(8, palette, {7, 200, 0, 0});
     },
     true,
     24,
     {{30, 20, 10}, {0, 128, 255}}},
    {"InvertedGreyPaletteShowsItsLevels",
     [] {
         std::vector<RGBQUAD> palette;
         for (int i = 0; i < 256; ++i) {
             // The palette runs backwards, so index 100 means grey 155. Drawn without conversion,
             // the index itself would appear as the grey level.
             const auto grey = static_cast<BYTE>(255 - i);
             palette.push_back(Rgb(grey, grey, grey));
         }
         return Palettised(8, palette, {0, 255, 100, 0});
     },
     true,
     8,
     {{255, 255, 255}, {0, 0, 0}, {155, 155, 155}}},
    // FreeImage gives a new 4-bit bitmap an all-black palette: the picture's own must show.
    {"FourBitColourPalette",
     [] {
         std::vector<RGBQUAD> palette(16, Rgb(0, 0, 0));
         palette[0] = Rgb(0, 0, 255);
         palette[3] = Rgb(255, 128, 0);
         palette[15] = Rgb(1, 2, 3);
         // The high half of a byte is the left pixel, so these bytes are the indices 0, 3, 15 and
         // 0.
         return Palettised(4, palette, {0x03, 0xF0});
     },
     true,
     24,
     {{255, 0, 0}, {0, 128, 255}, {3, 2, 1}, {255, 0, 0}}},
    {"FourBitGreyPalette",
     [] {
         // The indices 15, 1, 8 and 0 times 17 give 255, 17, 136 and 0.
         return Palettised(4, GreySteps(16, 17), {0xF1, 0x80});
     },
     true,
     8,
     {{255, 255, 255}, {17, 17, 17}, {136, 136, 136}, {0, 0, 0}}},
    {"OneBitColourPalette",
     [] {
         // 0x40 is 01000000 in binary: the second pixel takes entry 1, blue, and its neighbours
         // take entry 0, red.
         return Palettised(1, {Rgb(255, 0, 0), Rgb(0, 0, 255)}, {0x40});
     },
     true,
     24,
     {{0, 0, 255}, {255, 0, 0}, {0, 0, 255}}},
    {"OneBitGreyPair",
     [] { return Palettised(1, GreySteps(2, 128), {0x80}); },
     true,
     8,
     {{128, 128, 128}, {0, 0, 0}}},
    {"SixteenBits565",
     [] {
         // The first three pixels fill one channel each. A full channel of 5 or 6 bits has to
         // become 255, not the 248 or 252 that shifting alone would give.
         return Sixteen(FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK,
                        {0xF800, 0x07E0, 0x001F, 0xFFFF});
     },
     true,
     24,
     {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}}},
    {"SixteenBits555",
     [] {
         return Sixteen(FI16_555_RED_MASK, FI16_555_GREEN_MASK, FI16_555_BLUE_MASK,
                        {0x7C00, 0x03E0, 0x001F, 0x0000});
     },
     true,
     24,
     {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 0, 0}}},
    {"GreySixteenBitsKeepTheirHighByte",
     [] {
         // 0x00FF becomes 0, which shows that the low byte is dropped and not rounded up.
         return OfType<WORD>(FIT_UINT16, 16, {0x8000, 0xFFFF, 0x00FF}, 3);
     },
     true,
     8,
     {{128, 128, 128}, {255, 255, 255}, {0, 0, 0}}},
    {"SixteenBitsAChannel",
     [] {
         // 32768 is 0x8000 and becomes 128, and 0x1234 becomes 0x12: the high byte counts here
         // too.
         return OfType<FIRGB16>(FIT_RGB16, 48, {{65535, 32768, 0}, {0, 0, 0x1234}}, 2);
     },
     true,
     24,
     {{0, 128, 255}, {0x12, 0, 0}}},
    {"SixteenBitsAChannelWithAlpha",
     [] {
         return OfType<FIRGBA16>(FIT_RGBA16, 64, {{0, 65535, 0, 65535}}, 1);
     },
     true,
     32,
     {{0, 255, 0}}},
    {"SignedIntegersScaleLinearly",
     [] {
         // The picture's own smallest and largest values, -100 and 100, become 0 and 255.
         return OfType<std::int16_t>(FIT_INT16, 16, {-100, 100, -100}, 3);
     },
     true,
     8,
     {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}}},
};

class DisplayFormOf : public testing::TestWithParam<FormCase> {};

// Converts one picture and checks the form's type, depth and size before its pixels, because
// ShownPixel relies on the depth.
TEST_P(DisplayFormOf, ShowsTheColoursThePictureMeans) {
    const FormCase& row = GetParam();
    BitmapHandle picture = row.make();
    ASSERT_TRUE(CanDisplay(picture.get()));
    std::optional<DisplayForm> form = MakeDisplayForm(picture.get());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->IsCopy(), row.copy);
    FIBITMAP* colour = form->Colour();
    if (!row.copy) {
        // The form hands out the picture's own bitmap here, so the picture has to outlive any use
        // of the form.
        EXPECT_EQ(colour, picture.get());
        EXPECT_EQ(form->Bytes(), 0u);
    }
    EXPECT_EQ(FreeImage_GetImageType(colour), FIT_BITMAP);
    EXPECT_EQ(FreeImage_GetBPP(colour), row.formBpp);
    EXPECT_EQ(FreeImage_GetWidth(colour), FreeImage_GetWidth(picture.get()));
    EXPECT_EQ(FreeImage_GetHeight(colour), FreeImage_GetHeight(picture.get()));
    if (row.formBpp == 8) {
        const RGBQUAD* ramp = FreeImage_GetPalette(colour);
        for (unsigned i = 0; i < 256; ++i) {
            // An 8-bit form is shown by its bytes, so its palette must give level i at index i;
            // otherwise bytes and palette would mean different colours.
            ASSERT_EQ(ramp[i].rgbRed, i) << "the canvas shows 8-bit bytes as grey levels";
        }
    }
    for (unsigned x = 0; x < row.expected.size(); ++x) {
        EXPECT_EQ(ShownPixel(colour, x), row.expected[x]) << "pixel " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, DisplayFormOf, testing::ValuesIn(kFormCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Light that doubles from pixel to pixel, over three orders of magnitude.
template <typename Sample, typename Make>
BitmapHandle Gradient(FREE_IMAGE_TYPE type, unsigned bpp, Make sample) {
    std::vector<Sample> samples;
    for (int i = 0; i < 12; ++i) {
        // Twelve samples, from 0.001 up to 0.001 x 2^11 = 2.048, so the last one lies above 1.
        samples.push_back(sample(0.001f * std::pow(2.0f, static_cast<float>(i))));
    }
    return OfType<Sample>(type, bpp, samples, static_cast<unsigned>(samples.size()));
}

TEST(DisplayFormToneMapping, KeepsAGradientInOrderAndSpreadsItOverTheScreensRange) {
    const std::pair<const char*, BitmapHandle> pictures[] = {
        {"float", Gradient<float>(FIT_FLOAT, 32, [](float v) { return v; })},
        {"rgbf", Gradient<FIRGBF>(FIT_RGBF, 96,
                                  [](float v) {
                                      return FIRGBF{v, v, v};
                                  })},
        {"rgbaf", Gradient<FIRGBAF>(FIT_RGBAF, 128,
                                    [](float v) {
                                        return FIRGBAF{v, v, v, 1.0f};
                                    })},
    };
    for (const auto& [name, picture] : pictures) {
        std::optional<DisplayForm> form = MakeDisplayForm(picture.get());
        ASSERT_TRUE(form) << name;
        FIBITMAP* colour = form->Colour();
        ASSERT_EQ(FreeImage_GetImageType(colour), FIT_BITMAP) << name;
        std::vector<int> greens;
        for (unsigned x = 0; x < FreeImage_GetWidth(colour); ++x) {
            // Green stands for the brightness, as the colour samples have three equal channels.
            greens.push_back(ShownPixel(colour, x).green);
        }
        for (std::size_t x = 1; x < greens.size(); ++x) {
            // Neighbours may be equal, since two close light levels can fall on the same 8-bit
            // value. The bounds below keep a flat result from passing.
            EXPECT_LE(greens[x - 1], greens[x]) << name << " pixel " << x;
        }
        EXPECT_LT(greens.front(), 40) << name;
        EXPECT_GT(greens.back(), 200) << name;
    }
}

// A picture with transparency and the two planes expected from it: the colour already multiplied
// by the alpha, and the alpha by itself.
struct AlphaCase {
    const char* name;
    std::function<BitmapHandle()> make;
    std::vector<Bgr> colour;  // premultiplied
    std::vector<int> alpha;   // empty: the picture is opaque and drawn as it is
};

BitmapHandle ThirtyTwo(std::vector<BYTE> bgra) {
    return MakePicture(static_cast<unsigned>(bgra.size() / 4), 1, 32, {bgra});
}

const AlphaCase kAlphaCases[] = {
    {"StraightAlphaIsPremultiplied",
     [] {
         // With an alpha of 128, 200 becomes 200 x 128 / 255, about 100, and likewise 100 becomes
         // 50 and 50 becomes 25. An alpha of 0 leaves black whatever the colour was.
         return ThirtyTwo({200, 100, 50, 255, 200, 100, 50, 128, 90, 80, 70, 0});
     },
     {{200, 100, 50}, {100, 50, 25}, {0, 0, 0}},
     {255, 128, 0}},
    {"FourthBytesAllZeroAreAllTransparent",
     [] {
         // Fourth bytes of zero count as real alpha, not as unused padding, so nothing of the
         // colour remains.
         return ThirtyTwo({1, 2, 3, 0, 4, 5, 6, 0});
     },
     {{0, 0, 0}, {0, 0, 0}},
     {0, 0}},
    {"FourthBytesAllFullAreOpaque",
     [] {
         // A fourth byte of 255 throughout carries no transparency, so no alpha plane is made and
         // the picture is drawn itself.
         return ThirtyTwo({1, 2, 3, 255});
     },
     {{1, 2, 3}},
     {}},
    {"PaletteWithATransparentEntry",
     [] {
         std::vector<RGBQUAD> palette(256, Rgb(0, 0, 0));
         palette[1] = Rgb(255, 255, 255);
         palette[2] = Rgb(0, 0, 200);
         BitmapHandle picture = Palettised(8, palette, {1, 2, 0, 0});
         BYTE table[3] = {255, 0, 51};
         // The table is looked up by palette index, not by position. The pixels 1, 2 and 0
         // therefore get the alphas 0, 51 and 255, and the blue of entry 2 becomes 200 x 51 / 255
         // = 40.
         FreeImage_SetTransparencyTable(picture.get(), table, 3);
         return picture;
     },
     {{0, 0, 0}, {40, 0, 0}, {0, 0, 0}},
     {0, 51, 255}},
    {"SixteenBitsAChannelWithHalfAlpha",
     [] {
         // 32896 is 0x8080, whose high byte gives an alpha of 128. Full red multiplied by it is
         // 128.
         return OfType<FIRGBA16>(FIT_RGBA16, 64, {{65535, 0, 0, 32896}}, 1);
     },
     {{0, 0, 128}},
     {128}},
    {"FloatingPointAlphaIsKeptBesideTheToneMapping",
     [] {
         // Only the transparent pixel's colour is listed: it is black however the light is mapped,
         // while the level of the opaque one depends on the tone mapping.
         return OfType<FIRGBAF>(FIT_RGBAF, 128, {{1, 1, 1, 0.0f}, {1, 1, 1, 1.0f}}, 2);
     },
     {{0, 0, 0}},
     {0, 255}},
};

class DisplayFormAlpha : public testing::TestWithParam<AlphaCase> {};

TEST_P(DisplayFormAlpha, IsAPlaneBesideThePremultipliedColour) {
    const AlphaCase& row = GetParam();
    BitmapHandle picture = row.make();
    std::optional<DisplayForm> form = MakeDisplayForm(picture.get());
    ASSERT_TRUE(form);
    FIBITMAP* alpha = form->Alpha();
    if (row.alpha.empty()) {
        EXPECT_EQ(alpha, nullptr);
        EXPECT_EQ(form->Colour(), picture.get());
    } else {
        ASSERT_NE(alpha, nullptr);
        // With the alpha in a plane of its own, the colour needs no fourth byte and has 24 bits
        // even for a 32-bit picture.
        EXPECT_EQ(FreeImage_GetBPP(form->Colour()), 24u);
        EXPECT_EQ(FreeImage_GetBPP(alpha), 8u);
        const BYTE* levels = FreeImage_GetScanLine(alpha, 0);
        EXPECT_EQ(std::vector<int>(levels, levels + row.alpha.size()), row.alpha);
    }
    for (unsigned x = 0; x < row.colour.size(); ++x) {
        EXPECT_EQ(ShownPixel(form->Colour(), x), row.colour[x]) << "pixel " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, DisplayFormAlpha, testing::ValuesIn(kAlphaCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayFormRefusal, OnlyWhatFreeImageCannotConvertIsRefused) {
    // Complex numbers have no colour to show. CanDisplay and MakeDisplayForm have to agree on
    // that, and CanDisplay has to accept a null pointer and answer no.
    BitmapHandle complex(FreeImage_AllocateT(FIT_COMPLEX, 2, 2, 128));
    EXPECT_FALSE(CanDisplay(complex.get()));
    EXPECT_FALSE(MakeDisplayForm(complex.get()));
    EXPECT_FALSE(CanDisplay(nullptr));
}

TEST(DisplayFormSaving, BmpTakesStandardBitmapsAsTheyAreAndTheOthersAsShown) {
    BitmapHandle fourBits = Palettised(4, GreySteps(16, 17), {0xF1});
    // Null means that no other form is needed and the picture is saved as it is; it does not stand
    // for a failure.
    EXPECT_EQ(MakeSavedForm(fourBits.get()), nullptr);

    BitmapHandle rgb16 = OfType<FIRGB16>(FIT_RGB16, 48, {{65535, 32768, 0}}, 1);
    // The saved form is a new bitmap that belongs to the caller, so a handle takes it over.
    BitmapHandle saved(MakeSavedForm(rgb16.get()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(FreeImage_GetBPP(saved.get()), 24u);
    EXPECT_EQ(ShownPixel(saved.get(), 0), (Bgr{0, 128, 255}));
    // The loss of precision is told to the user in words, so the exact text is part of what is
    // tested.
    EXPECT_EQ(SavedFormNote(rgb16.get()),
              "BMP cannot hold the picture's 16 bits a channel: it was saved as it is shown, at 8 "
              "bits a channel.");
}

}  // namespace
