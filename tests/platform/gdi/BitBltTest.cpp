/*
 * Checks BitBlt between memory DCs: clipping of logical rectangles, colour conversion between
 * pixel formats, overlapping moves inside one bitmap, and the calls it refuses. The three
 * parameterised suites work alike: a case supplies the bitmaps and the rectangle, the test fills
 * the source, makes one copy and compares the target's bytes. Those bytes are in memory order, so
 * rows run from the bottom up and colours are blue, green, red; only the clipping suite turns its
 * rows round with TopDown. Sections start as zeros, which is how pixels that a copy left alone are
 * recognised.
 */
#include "support/DibFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using Rows = std::vector<std::vector<BYTE>>;

// Source and target of the clipping tests share this grey ramp, so matching by colour gives back
// the same index and the expected bytes are simply the source's numbers.
DibInfo Grey8(LONG width, LONG height) {
    DibInfo info(width, height, 8);
    info.Greys();
    return info;
}

// The source of the copies: 4 × 3 pixels numbered 1 to 12 row by row from the top.
class NumberedSource {
  public:
    // The bottom row comes first in memory, so 9 to 12 are written before 1 to 4. Four 8-bit
    // pixels fill a row exactly, which leaves no padding to supply.
    NumberedSource() : dib(Grey8(4, 3)) { dib.SetBytes({9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}); }
    DibDC dib;
};

// The 3 × 3 bytes of an 8-bit DIB (stride 4), top row first.
Rows TopDown(const DibDC& dib) {
    // Row 2 in memory is the top of the picture, so the loop counts down. The fourth byte of each
    // row is padding and is dropped.
    const std::vector<BYTE> bytes = dib.Bytes(12);
    Rows rows;
    for (int r = 2; r >= 0; --r) {
        rows.emplace_back(bytes.begin() + 4 * r, bytes.begin() + 4 * r + 3);
    }
    return rows;
}

struct CopyCase {
    const char* name;
    // A device point is the logical point plus its own DC's origin, so the two origins shift the
    // two sides of the copy independently.
    POINT targetOrigin;
    POINT sourceOrigin;
    RECT target;  // left, top, width, height
    POINT source;
    // Top row first. The source has no pixel numbered 0, so a 0 here means that nothing was copied
    // to that place.
    Rows expected;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in its
// messages instead of the bytes of the struct.
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class BitBltCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(BitBltCopy, CopiesLogicalRectanglesClippedToBothBitmaps) {
    const CopyCase& c = GetParam();
    NumberedSource source;
    DibDC target(Grey8(3, 3));
    source.dib.dc.SetViewportOrg(c.sourceOrigin.x, c.sourceOrigin.y);
    target.dc.SetViewportOrg(c.targetOrigin.x, c.targetOrigin.y);
    // The RECT's right and bottom are passed as width and height, not as edges.
    ASSERT_TRUE(target.dc.BitBlt(c.target.left, c.target.top, c.target.right, c.target.bottom,
                                 &source.dib.dc, c.source.x, c.source.y, SRCCOPY));
    EXPECT_EQ(TopDown(target), c.expected);
}

// Clipping one side has to move the other side with it. In SourceStartsLate, source column -1 does
// not exist, so target column 0 stays 0 and column 1 takes source column 0, giving 1 and 5. In
// TargetStartsLate, only columns 0 and 1 of row 0 are inside the target; they lie one column and
// two rows into the rectangle, so they take 10 and 11. SourceOrigin reads logical (2, 2) at device
// (1, 1) and must therefore match Plain.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, BitBltCopy,
    ::testing::Values(
        CopyCase{
            "Plain", {0, 0}, {0, 0}, {0, 0, 2, 2}, {1, 1}, {{6, 7, 0}, {10, 11, 0}, {0, 0, 0}}},
        CopyCase{"SourceOrigin",
                 {0, 0},
                 {-1, -1},
                 {0, 0, 2, 2},
                 {2, 2},
                 {{6, 7, 0}, {10, 11, 0}, {0, 0, 0}}},
        CopyCase{"TargetOrigin",
                 {1, 0},
                 {0, 0},
                 {0, 0, 2, 1},
                 {0, 0},
                 {{0, 1, 2}, {0, 0, 0}, {0, 0, 0}}},
        // The canvas DC and the view scrolled to (2, 1): the view's clip box at (2, 1) takes
        // the canvas's top-left pixel.
        CopyCase{"BothScrolledAlike",
                 {-2, -1},
                 {-2, -1},
                 {2, 1, 3, 3},
                 {2, 1},
                 {{1, 2, 3}, {5, 6, 7}, {9, 10, 11}}},
        CopyCase{"SourceEndsEarly",
                 {0, 0},
                 {0, 0},
                 {0, 0, 3, 3},
                 {2, 1},
                 {{7, 8, 0}, {11, 12, 0}, {0, 0, 0}}},
        CopyCase{"SourceStartsLate",
                 {0, 0},
                 {0, 0},
                 {0, 0, 2, 2},
                 {-1, 0},
                 {{0, 1, 0}, {0, 5, 0}, {0, 0, 0}}},
        CopyCase{"TargetEndsEarly",
                 {0, 0},
                 {0, 0},
                 {1, 1, 3, 3},
                 {0, 0},
                 {{0, 0, 0}, {0, 1, 2}, {0, 5, 6}}},
        CopyCase{"TargetStartsLate",
                 {0, 0},
                 {0, 0},
                 {-1, -2, 3, 3},
                 {0, 0},
                 {{10, 11, 0}, {0, 0, 0}, {0, 0, 0}}},
        CopyCase{"NothingOverlaps",
                 {0, 0},
                 {0, 0},
                 {0, 0, 3, 3},
                 {4, 0},
                 {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ConversionCase {
    const char* name;
    DibInfo source;  // two pixels wide, one high
    // Raw bytes for the start of the source row, in the source's own format; bytes not given stay
    // zero.
    std::vector<BYTE> pixels;
    DibInfo target;
    std::vector<BYTE> expected;
};

void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << c.name;
}

// An empty list leaves the colour table alone, as suits the depths that store colours directly, or
// a caller that adds Greys() afterwards.
DibInfo Two(WORD bpp, const std::vector<RGBQUAD>& colours = {}) {
    DibInfo info(2, 1, bpp);
    if (!colours.empty()) {
        info.Colours(colours);
    }
    return info;
}

// Without masks a 16-bit bitmap is read as 5-5-5, so this layout has to be declared.
DibInfo Masked565() {
    DibInfo info(2, 1, 16);
    info.Masks(FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK);
    return info;
}

// Red, green and blue differ within an entry, so swapped channels show up in the result. Green
// wraps at 256: entry 250 has green 350 - 256 = 94, and its blue is 200 + 250 % 50 = 200.
std::vector<RGBQUAD> Colours(int count) {
    std::vector<RGBQUAD> colours;
    for (int i = 0; i < count; ++i) {
        colours.push_back(Quad(static_cast<BYTE>(i), static_cast<BYTE>(100 + i),
                               static_cast<BYTE>(200 + i % 50)));
    }
    return colours;
}

class BitBltConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(BitBltConversion, GivesTheTargetTheSourceColours) {
    const ConversionCase& c = GetParam();
    DibDC source(c.source);
    std::copy(c.pixels.begin(), c.pixels.end(), source.bits);
    DibDC target(c.target);
    ASSERT_TRUE(target.dc.BitBlt(0, 0, 2, 1, &source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(target.Bytes(c.expected.size()), c.expected);
}

// The first pixel sits in the high bits: 0x2F is entry 2, then entry 15. Sixteen-bit pixels are
// little-endian, so 0x94, 0x52 is 0x5294, which is 20 of 31 in each channel and widens to 165; in
// 5-6-5 green is 40 of 63 and widens to 162. The nearest grey goes by squared distance, so (250,
// 255, 255), with a mean of 253.3, becomes 253. BetweenPalettes matches colours, not indices:
// white moves from entry 1 to entry 0.
INSTANTIATE_TEST_SUITE_P(
    Formats, BitBltConversion,
    ::testing::Values(
        ConversionCase{"MonoToColour",
                       Two(1, {Quad(1, 2, 3), Quad(4, 5, 6)}),
                       {0x40},
                       Two(24),
                       {3, 2, 1, 6, 5, 4}},
        ConversionCase{
            "NibblesToColour", Two(4, Colours(16)), {0x2F}, Two(24), {202, 102, 2, 215, 115, 15}},
        ConversionCase{"IndicesToColour",
                       Two(8, Colours(256)),
                       {3, 250},
                       Two(24),
                       {203, 103, 3, 200, 94, 250}},
        ConversionCase{"FiveFiveFiveToColour",
                       Two(16),
                       {0x00, 0x7C, 0x94, 0x52},
                       Two(24),
                       {0, 0, 255, 165, 165, 165}},
        ConversionCase{"FiveSixFiveToColour",
                       Masked565(),
                       {0xE0, 0x07, 0x14, 0xA5},
                       Two(24),
                       {0, 255, 0, 165, 162, 165}},
        ConversionCase{"ColourToColour", Two(24), {1, 2, 3, 4, 5, 6}, Two(24), {1, 2, 3, 4, 5, 6}},
        ConversionCase{
            "QuadsToColour", Two(32), {1, 2, 3, 99, 4, 5, 6, 99}, Two(24), {1, 2, 3, 4, 5, 6}},
        ConversionCase{"IndicesToQuads",
                       Two(8, Colours(256)),
                       {3, 250},
                       Two(32),
                       {203, 103, 3, 0, 200, 94, 250, 0}},
        ConversionCase{"QuadsKeepTheFourthByte", Two(32), {1, 2, 3, 99}, Two(32), {1, 2, 3, 99}},
        ConversionCase{"ColourToNearestGrey",
                       Two(24),
                       {48, 32, 16, 255, 255, 250},
                       Two(8, Colours(0)).Greys(),
                       {32, 253}},
        ConversionCase{"BetweenPalettes",
                       Two(8, {Quad(0, 0, 0), Quad(255, 255, 255)}),
                       {1, 0},
                       Two(8, {Quad(255, 255, 255), Quad(0, 0, 0)}),
                       {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Source and target rectangles share pixels of one bitmap, so a copy in the wrong direction would
// read pixels it had already overwritten.
struct OverlapCase {
    const char* name;
    DibInfo info;
    std::vector<BYTE> before;
    RECT target;  // left, top, width, height
    POINT source;
    std::vector<BYTE> after;
};

void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << c.name;
}

class BitBltOverlap : public ::testing::TestWithParam<OverlapCase> {};

// Down moves 1, 2 one row lower: writing the 1 first would destroy the 2 before it was read and
// leave 1, 1, 1 instead of 1, 1, 2. RightInNibbles has the same hazard inside a byte: pixels 1, 2,
// 3, 4 become 1, 1, 2, 3, stored as 0x11, 0x23.
TEST_P(BitBltOverlap, CopiesWithinOneBitmapAsIfThroughACopy) {
    const OverlapCase& c = GetParam();
    DibDC dib(c.info);
    std::copy(c.before.begin(), c.before.end(), dib.bits);
    ASSERT_TRUE(dib.dc.BitBlt(c.target.left, c.target.top, c.target.right, c.target.bottom, &dib.dc,
                              c.source.x, c.source.y, SRCCOPY));
    EXPECT_EQ(dib.Bytes(c.after.size()), c.after);
}

// Rows in memory are bottom-up and 4 bytes apart: {3, 2, 1} is the column 1, 2, 3 from the top.
INSTANTIATE_TEST_SUITE_P(Moves, BitBltOverlap,
                         ::testing::Values(OverlapCase{"Down",
                                                       Grey8(1, 3),
                                                       {3, 0, 0, 0, 2, 0, 0, 0, 1},
                                                       {0, 1, 1, 2},
                                                       {0, 0},
                                                       {2, 0, 0, 0, 1, 0, 0, 0, 1}},
                                           OverlapCase{"Up",
                                                       Grey8(1, 3),
                                                       {3, 0, 0, 0, 2, 0, 0, 0, 1},
                                                       {0, 0, 1, 2},
                                                       {0, 1},
                                                       {3, 0, 0, 0, 3, 0, 0, 0, 2}},
                                           OverlapCase{"RightInColour",
                                                       DibInfo(3, 1, 24),
                                                       {1, 1, 1, 2, 2, 2, 3, 3, 3},
                                                       {1, 0, 2, 1},
                                                       {0, 0},
                                                       {1, 1, 1, 1, 1, 1, 2, 2, 2}},
                                           OverlapCase{"RightInNibbles",
                                                       DibInfo(4, 1, 4).Greys(),
                                                       {0x12, 0x34},
                                                       {1, 0, 3, 1},
                                                       {0, 0},
                                                       {0x11, 0x23}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BitBlt, RefusesOtherOperationsAndMissingSources) {
    NumberedSource source;
    DibDC target(Grey8(3, 3));
    // This CDC never gets a DC, so it stands for a source object that is present but empty.
    CDC none;
    EXPECT_FALSE(target.dc.BitBlt(0, 0, 3, 3, &source.dib.dc, 0, 0, PATCOPY));
    EXPECT_FALSE(target.dc.BitBlt(0, 0, 3, 3, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(target.dc.BitBlt(0, 0, 3, 3, &none, 0, 0, SRCCOPY));
    // A refused call must not have drawn anything before it failed.
    EXPECT_EQ(target.Bytes(12), std::vector<BYTE>(12, 0));
}

}  // namespace
