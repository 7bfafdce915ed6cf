/*
 * Checks how a colour becomes stored bytes in each pixel format, and how FillSolidRect and PatBlt
 * limit and colour what they paint. Indexed formats take the nearest palette entry, direct ones
 * pack the channels. The tests paint through a DC and then read the row's raw bytes, which start
 * as zeros, so an untouched pixel reads 0.
 */
#include "platform/gdi/Brush.h"
#include "support/DibFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

DibInfo Palette(WORD bpp, const std::vector<RGBQUAD>& colours) {
    DibInfo info(2, 1, bpp);
    info.Colours(colours);
    return info;
}

DibInfo Greys(WORD bpp) {
    DibInfo info(2, 1, bpp);
    info.Greys();
    return info;
}

// The masks say which bits of a 16-bit pixel belong to each channel, replacing the default 5-5-5.
DibInfo Masked(DWORD red, DWORD green, DWORD blue) {
    DibInfo info(2, 1, 16);
    info.Masks(red, green, blue);
    return info;
}

struct FillCase {
    const char* name;
    DibInfo info;  // two pixels wide, one high
    // Filling the second pixel shows where it lies within a shared byte.
    int x;         // the pixel filled
    COLORREF colour;
    std::vector<BYTE> bytes;  // the row's first bytes afterwards
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class FillSolidRectColour : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillSolidRectColour, StoresTheNearestIndexOrThePackedColour) {
    const FillCase& c = GetParam();
    DibDC dib(c.info);
    dib.dc.FillSolidRect(c.x, 0, 1, 1, c.colour);
    EXPECT_EQ(dib.Bytes(c.bytes.size()), c.bytes);
}

// The 4-bit ramp steps by 17, so 160 is nearest to entry 9 (153), stored as 0x90 or 0x09 depending
// on the pixel. Grey 0x808080 is 128 from black but 127 from white. For RGB(230, 40, 40) the
// squared distances are 3825 to entry 0 and 2700 to entry 2, so entry 2 wins. In 5-5-5, 160
// becomes 20 in each channel, giving 0x5294, low byte first.
INSTANTIATE_TEST_SUITE_P(
    Formats, FillSolidRectColour,
    ::testing::Values(
        FillCase{"BackgroundInTheGreyRamp", Greys(8), 0, 0xA0A0A0, {160, 0}},
        FillCase{
            "NearerToWhite", Palette(8, {Quad(0, 0, 0), Quad(255, 255, 255)}), 0, 0x808080, {1}},
        FillCase{"TieGoesToTheFirstEntry",
                 Palette(8, {Quad(0, 0, 0), Quad(2, 2, 2)}),
                 0,
                 RGB(1, 1, 1),
                 {0}},
        FillCase{"DistanceOverAllThreeChannels",
                 Palette(8, {Quad(255, 0, 0), Quad(90, 90, 90), Quad(200, 10, 10)}),
                 0,
                 RGB(230, 40, 40),
                 {2}},
        // Entry 2 would match exactly, but the table has only the two entries it declares.
        FillCase{"OnlyTheEntriesInUse",
                 Palette(8, {Quad(0, 0, 0), Quad(200, 200, 200), Quad(160, 160, 160)})
                     .Colours({Quad(0, 0, 0), Quad(200, 200, 200)}),
                 0,
                 0xA0A0A0,
                 {1}},
        FillCase{"NibbleOfTheFirstPixel", Greys(4), 0, 0xA0A0A0, {0x90}},
        FillCase{"NibbleOfTheSecondPixel", Greys(4), 1, 0xA0A0A0, {0x09}},
        FillCase{"BitOfTheSecondPixel", Greys(1), 1, 0x808080, {0x40}},
        FillCase{"FiveFiveFiveByDefault", DibInfo(2, 1, 16), 0, 0xA0A0A0, {0x94, 0x52}},
        FillCase{"FiveSixFiveMasks",
                 Masked(FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK),
                 0,
                 0xA0A0A0,
                 {0x14, 0xA5}},
        FillCase{"MasksKeepTheirChannels",
                 Masked(FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK),
                 0,
                 RGB(255, 0, 0),
                 {0x00, 0xF8}},
        FillCase{"BlueGreenRed", DibInfo(2, 1, 24), 1, RGB(1, 2, 3), {0, 0, 0, 3, 2, 1}},
        FillCase{"FourthByteZero", DibInfo(2, 1, 32), 0, RGB(1, 2, 3), {3, 2, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Logical (-2, -2) with the origin at (1, 1) is device (-1, -1): of the 3 × 2 rectangle only
// the two pixels left of x = 2 in the top row lie inside the bitmap.
TEST(FillSolidRect, ClipsToTheBitmapInLogicalCoordinates) {
    DibInfo info(3, 2, 8);
    DibDC dib(info.Greys());
    dib.dc.SetViewportOrg(1, 1);
    dib.dc.FillSolidRect(-2, -2, 3, 2, RGB(9, 9, 9));
    // The first four bytes are the bottom row with its padding; the top row follows.
    EXPECT_EQ(dib.Bytes(8), (std::vector<BYTE>{0, 0, 0, 0, 9, 9, 0, 0}));
}

TEST(FillSolidRect, FarOutsideTheBitmapDrawsNothing) {
    DibInfo info(3, 2, 8);
    DibDC dib(info.Greys());
    // The rectangle's left edge lands on device x = 0, but its top is 4000000000, beyond 32 bits.
    // Wrapped sums would give a top of -294967296 and a bottom of 1705032704, and the whole bitmap
    // would be painted.
    dib.dc.SetViewportOrg(-2000000000, 2000000000);
    dib.dc.FillSolidRect(2000000000, 2000000000, 2000000000, 2000000000, RGB(9, 9, 9));
    dib.dc.FillSolidRect(0, 0, -5, 3, RGB(9, 9, 9));
    EXPECT_EQ(dib.Bytes(8), std::vector<BYTE>(8, 0));
}

TEST(PatBlt, PaintsWithTheSelectedBrush) {
    DibInfo info(3, 1, 8);
    DibDC dib(info.Greys());
    ASSERT_TRUE(dib.dc.PatBlt(2, 0, 1, 1, PATCOPY));  // a new DC's brush is white

    CBrush grey;
    ASSERT_TRUE(grey.CreateSolidBrush(RGB(160, 160, 160)));
    const HGDIOBJ previous = dib.dc.SelectObject(&grey);
    ASSERT_NE(previous, nullptr);
    ASSERT_TRUE(dib.dc.PatBlt(0, 0, 2, 1, PATCOPY));
    // Putting the old brush back returns the grey one, which confirms that it was the brush in
    // use.
    EXPECT_EQ(dib.dc.SelectObject(previous), grey.GetSafeHandle());
    // Pixel 2 keeps the white of the first call, since the grey rectangle covers only pixels 0 and
    // 1.
    EXPECT_EQ(dib.Bytes(3), (std::vector<BYTE>{160, 160, 255}));
}

TEST(PatBlt, RefusesOtherOperations) {
    DibInfo info(1, 1, 8);
    DibDC dib(info.Greys());
    // PatBlt has no source bitmap, so an operation that copies from one is refused and the pixel
    // stays 0.
    EXPECT_FALSE(dib.dc.PatBlt(0, 0, 1, 1, SRCCOPY));
    EXPECT_EQ(dib.Bytes(1), std::vector<BYTE>{0});
}

}  // namespace
