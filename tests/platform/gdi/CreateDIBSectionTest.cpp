/*
 * Checks the memory layout CreateDIBSection gives a bitmap, the headers and arguments it refuses,
 * and its independence from the BITMAPINFO afterwards. Layout is observed by painting one pixel
 * through a DC and looking for its bytes, refusals by spoiling one aspect of a good request, and
 * the colour table by copying indexed pixels to a 24-bit screen.
 */
#include "platform/gdi/GdiHandles.h"
#include "support/DibFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct StrideCase {
    const char* name;
    WORD bpp;
    LONG width;
    // Bytes from one row to the next, padding included.
    std::size_t stride;
    std::vector<BYTE> white;  // the bytes of one white pixel at the start of a row
};

void PrintTo(const StrideCase& c, std::ostream* os) {
    *os << c.name;
}

class CreateDIBSectionStride : public ::testing::TestWithParam<StrideCase> {};

// Two rows, the top-left pixel white: that pixel must start the second row in memory, one
// stride from the start, and every other byte stay as the section started, zero.
TEST_P(CreateDIBSectionStride, RowsAreBottomUpAndPaddedToFourBytes) {
    const StrideCase& c = GetParam();
    DibInfo info(c.width, 2, c.bpp);
    // Depths up to 8 bits store indices, so white can be found only if the table holds it; deeper
    // formats store the colour itself.
    if (c.bpp <= 8) {
        info.Greys();
    }
    DibDC dib(info);
    ASSERT_NE(dib.bits, nullptr);
    dib.dc.FillSolidRect(0, 0, 1, 1, RGB(255, 255, 255));

    std::vector<BYTE> expected(2 * c.stride, 0);
    // Logical row 0 is the top one, which is second in memory and so begins one stride in.
    std::copy(c.white.begin(), c.white.end(), expected.begin() + c.stride);
    EXPECT_EQ(dib.Bytes(2 * c.stride), expected);
}

// Each width leaves a row that needs padding, except Quads3, whose pixels are whole words: 101
// pixels of 3 bytes are 303, padded to 304. Words3 expects 0x7FFF, since 5-5-5 leaves the top bit
// unused, and Quads3 a fourth byte of zero.
INSTANTIATE_TEST_SUITE_P(
    Depths, CreateDIBSectionStride,
    ::testing::Values(StrideCase{"Grey50", 8, 50, 52, {0xFF}},
                      StrideCase{"Colour101", 24, 101, 304, {0xFF, 0xFF, 0xFF}},
                      StrideCase{"Mono33", 1, 33, 8, {0x80}},
                      StrideCase{"Nibbles9", 4, 9, 8, {0xF0}},
                      StrideCase{"Words3", 16, 3, 8, {0xFF, 0x7F}},
                      StrideCase{"Quads3", 32, 3, 12, {0xFF, 0xFF, 0xFF, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    // Changes a valid 4 × 4, 8-bit description, so that a refusal can be put down to this one
    // change.
    void (*spoil)(DibInfo&);
    UINT usage;
    bool mapped;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class CreateDIBSectionRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CreateDIBSectionRefusal, GivesNoBitmapAndNoBits) {
    const RefusalCase& c = GetParam();
    DibInfo info(4, 4, 8);
    c.spoil(info);
    int mapping = 0;
    // Starts as a non-null pointer, so the null check at the end proves that the failing call
    // cleared it. The address of mapping also serves as a non-null file mapping handle.
    void* bits = &mapping;
    EXPECT_EQ(
        CreateDIBSection(nullptr, info.Get(), c.usage, &bits, c.mapped ? &mapping : nullptr, 0),
        nullptr);
    EXPECT_EQ(bits, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CreateDIBSectionRefusal,
    ::testing::Values(
        RefusalCase{"TwoBits", [](DibInfo& i) { i.Header().biBitCount = 2; }, DIB_RGB_COLORS,
                    false},
        RefusalCase{"ZeroWidth", [](DibInfo& i) { i.Header().biWidth = 0; }, DIB_RGB_COLORS, false},
        RefusalCase{"ZeroHeight", [](DibInfo& i) { i.Header().biHeight = 0; }, DIB_RGB_COLORS,
                    false},
        RefusalCase{"TopDown", [](DibInfo& i) { i.Header().biHeight = -4; }, DIB_RGB_COLORS, false},
        RefusalCase{"RunLength", [](DibInfo& i) { i.Header().biCompression = 1; }, DIB_RGB_COLORS,
                    false},
        RefusalCase{"MasksAt24Bits",
                    [](DibInfo& i) {
                        i.Header().biBitCount = 24;
                        i.Masks(0xFF0000, 0xFF00, 0xFF);
                    },
                    DIB_RGB_COLORS, false},
        RefusalCase{"ShortHeader", [](DibInfo& i) { i.Header().biSize = 12; }, DIB_RGB_COLORS,
                    false},
        RefusalCase{"PaletteIndices", [](DibInfo&) {}, 1, false},
        RefusalCase{"FileMapping", [](DibInfo&) {}, DIB_RGB_COLORS, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The section keeps the colours it was made with, whatever becomes of the BITMAPINFO.
TEST(CreateDIBSection, CopiesTheColourTable) {
    DibInfo info(2, 1, 8);
    info.Colours({Quad(10, 20, 30), Quad(40, 50, 60)});
    DibDC palette(info);
    // The table is blackened only after the section exists; a section that still referred to it
    // would copy out black for both pixels.
    info.Colours({Quad(0, 0, 0), Quad(0, 0, 0)});
    palette.SetBytes({0, 1});

    DibDC screen(DibInfo(2, 1, 24));
    ASSERT_TRUE(screen.dc.BitBlt(0, 0, 2, 1, &palette.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(screen.Bytes(6), (std::vector<BYTE>{30, 20, 10, 60, 50, 40}));
}

}  // namespace
