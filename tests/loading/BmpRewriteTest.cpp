// BMPs that GIMP and ImageMagick write, and run-length BMPs, open with the pixels they hold.
#include "LoaderFixture.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace {

// The cases below fill this by position, so a field added, removed or moved in the middle shifts
// the meaning of their values.
struct BmpLayout {
    std::uint32_t headerSize = 124;
    std::int32_t width = 2;
    std::int32_t height = 2;  // negative: rows from the top
    unsigned bpp = 24;
    std::uint32_t compression = 0;
    // Red, green, blue, alpha; written only when the header is longer than 40 bytes.
    std::array<std::uint32_t, 4> masks{};
    std::vector<RGBQUAD> palette;
    std::vector<BYTE> pixels;  // as stored, padding included
};

// Appends the low `size` bytes, least significant first, as BMP stores numbers: 2835 is 0x0B13, so
// four bytes of it are 13 0B 00 00.
void Put(std::vector<BYTE>& bytes, std::uint32_t value, unsigned size) {
    for (unsigned i = 0; i < size; ++i) {
        bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
}

std::vector<BYTE> Bmp(const BmpLayout& layout) {
    // The pixels start after the 14-byte file header, the info header and four bytes per palette
    // entry: the V4 case with its four colours gives 14 + 108 + 16 = 138.
    const std::uint32_t pixelsAt =
        14 + layout.headerSize + 4 * static_cast<std::uint32_t>(layout.palette.size());
    std::vector<BYTE> bytes = {'B', 'M'};
    Put(bytes, pixelsAt + static_cast<std::uint32_t>(layout.pixels.size()), 4);
    Put(bytes, 0, 4);
    Put(bytes, pixelsAt, 4);
    Put(bytes, layout.headerSize, 4);
    Put(bytes, static_cast<std::uint32_t>(layout.width), 4);
    // The cast keeps the two's complement bits of a negative height: -2 goes out as FE FF FF FF.
    Put(bytes, static_cast<std::uint32_t>(layout.height), 4);
    Put(bytes, 1, 2);
    Put(bytes, layout.bpp, 2);
    Put(bytes, layout.compression, 4);
    Put(bytes, static_cast<std::uint32_t>(layout.pixels.size()), 4);
    Put(bytes, 2835, 4);
    Put(bytes, 2835, 4);
    Put(bytes, static_cast<std::uint32_t>(layout.palette.size()), 4);
    Put(bytes, 0, 4);
    // The fields so far fill 14 + 40 bytes, a whole classic header. A longer one carries the masks
    // next, and the resize pads it with zeros to its stated size, so that palette and pixels land
    // where `pixelsAt` says: for a 124-byte header, from 70 bytes to 138.
    if (layout.headerSize > 40) {
        for (std::uint32_t mask : layout.masks) {
            Put(bytes, mask, 4);
        }
        bytes.resize(14 + layout.headerSize, 0);
    }
    for (const RGBQUAD& entry : layout.palette) {
        bytes.insert(bytes.end(), {entry.rgbBlue, entry.rgbGreen, entry.rgbRed, 0});
    }
    bytes.insert(bytes.end(), layout.pixels.begin(), layout.pixels.end());
    return bytes;
}

using Rgba = std::tuple<int, int, int, int>;

// Pixel (x, row from the top) as red, green, blue and alpha (255 where the picture has none).
Rgba ShownAt(FIBITMAP* picture, unsigned x, unsigned rowFromTop) {
    // FreeImage counts rows from the bottom: in a picture two rows high, row 0 from the top is y =
    // 1.
    const unsigned y = FreeImage_GetHeight(picture) - 1 - rowFromTop;
    if (FreeImage_GetBPP(picture) == 32) {
        const BYTE* pixel = FreeImage_GetScanLine(picture, static_cast<int>(y)) + 4 * x;
        return {pixel[FI_RGBA_RED], pixel[FI_RGBA_GREEN], pixel[FI_RGBA_BLUE],
                pixel[FI_RGBA_ALPHA]};
    }
    RGBQUAD colour{};
    // Up to 8 bits, a pixel is an index, which FreeImage_GetPixelColor does not resolve, so the
    // palette is looked up here.
    if (FreeImage_GetBPP(picture) <= 8) {
        BYTE index = 0;
        FreeImage_GetPixelIndex(picture, x, y, &index);
        colour = FreeImage_GetPalette(picture)[index];
    } else {
        FreeImage_GetPixelColor(picture, x, y, &colour);
    }
    return {colour.rgbRed, colour.rgbGreen, colour.rgbBlue, 255};
}

struct RewriteCase {
    const char* name;
    BmpLayout layout;
    unsigned bpp;                 // as loaded
    std::vector<Rgba> topRow;     // the first pixels of the top row
    // Only the pixels listed are compared; the cases with a single row leave this empty.
    std::vector<Rgba> bottomRow;  // and of the bottom row
};

// In RGBQUAD's order of blue, green, red these are red, green, blue and (199, 99, 9).
const std::vector<RGBQUAD> kColours = {
    {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {9, 99, 199, 0}};

// The expected colours follow from the stored bytes. With four-bit alpha, 5F 8A is the value
// 0x8A5F: alpha 8, red 10, green 5, blue 15, each times 17 to span a byte, so 136, 170, 85, 255.
// In the four-bit run, 5 and 0x12 mean five pixels alternating between indexes 1 and 2.
// Uncompressed rows are padded to four bytes: two 24-bit pixels take six bytes and two of padding.
const RewriteCase kRewriteCases[] = {
    {"V5TwentyFourBitsFromTheTop",
     {124, 2, -2, 24, 0, {}, {}, {0, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255, 9, 99, 199, 0, 0}},
     24,
     {{255, 0, 0, 255}, {0, 255, 0, 255}},
     {{255, 0, 0, 255}, {199, 99, 9, 255}}},
    {"V4EightBitPalette",
     {108, 3, 2, 8, 0, {}, kColours, {3, 2, 1, 0, 0, 1, 2, 0}},
     8,
     {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
     {{199, 99, 9, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}}},
    {"V5ThirtyTwoBitsWithAlpha",
     {124,
      1,
      2,
      32,
      3,
      {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
      {},
      {10, 20, 30, 0, 40, 50, 60, 128}},
     32,
     {{60, 50, 40, 128}},
     {{30, 20, 10, 0}}},
    {"V5SixteenBits565",
     {124, 2, 1, 16, 3, {0xF800, 0x07E0, 0x001F, 0}, {}, {0x00, 0xF8, 0x1F, 0x00}},
     16,
     {{255, 0, 0, 255}, {0, 0, 255, 255}},
     {}},
    {"V5SixteenBitsWithFourBitAlpha",
     {124, 1, 1, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, {}, {0x5F, 0x8A, 0, 0}},
     32,
     {{170, 85, 255, 136}},
     {}},
    // The classic header's fourth byte is reserved; FreeImage would read its 0 as alpha.
    {"ClassicThirtyTwoBitsLeaveTheFourthByteUnused",
     {40, 2, 1, 32, 0, {}, {}, {10, 20, 30, 0, 1, 2, 3, 0}},
     32,
     {{30, 20, 10, 255}, {3, 2, 1, 255}},
     {}},
    // A run, then an end of line right before the end of the bitmap: Debian's FreeImage
    // refuses this. The top row's delta skips three pixels, which stay index 0.
    {"RunLengthEightBits",
     {40, 4, 2, 8, 1, {}, kColours, {4, 2, 0, 0, 0, 2, 3, 0, 1, 1, 0, 0, 0, 1}},
     8,
     {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}},
     {{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}}},
    {"RunLengthFourBits",
     {40, 5, 1, 4, 2, {}, kColours, {5, 0x12, 0, 1}},
     4,
     {{0, 255, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}},
     {}},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// beside the fixture's own.
class BmpRewrite : public LoaderFixture, public testing::WithParamInterface<RewriteCase> {};

TEST_P(BmpRewrite, OpensWithThePixelsItHolds) {
    const RewriteCase& row = GetParam();
    const std::string path = WriteBytes(folder, "picture.bmp", Bmp(row.layout));
    LoadedPictureHandle picture(LoadPicture(path, 0));
    ASSERT_TRUE(picture) << (shown.empty() ? "" : shown.front());
    EXPECT_EQ(FreeImage_GetBPP(picture.get()), row.bpp);
    EXPECT_EQ(FreeImage_GetWidth(picture.get()), static_cast<unsigned>(row.layout.width));
    // The sign of the stored height only gives the row order, so -2 must load as a height of 2.
    EXPECT_EQ(FreeImage_GetHeight(picture.get()),
              static_cast<unsigned>(std::abs(row.layout.height)));
    const unsigned bottom = FreeImage_GetHeight(picture.get()) - 1;
    for (unsigned x = 0; x < row.topRow.size(); ++x) {
        EXPECT_EQ(ShownAt(picture.get(), x, 0), row.topRow[x]) << "top row, pixel " << x;
    }
    for (unsigned x = 0; x < row.bottomRow.size(); ++x) {
        EXPECT_EQ(ShownAt(picture.get(), x, bottom), row.bottomRow[x]) << "bottom row, pixel " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BmpRewrite, testing::ValuesIn(kRewriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
