/*
 * Checks the filtered scaler with small pictures whose results can be worked out by hand. The
 * tests go from the rounding of a single sum, through single row and column passes, to whole
 * renders that check where the picture lands and which pass runs first. Single passes write to a
 * bitmap, while renders write to a guarded buffer filled with kFill, so that stray writes and
 * untouched background can be told apart from the picture. In the tests that build a scaler, the
 * kernel is declared before it, because the scaler is given only a raw pointer.
 */
#include "ResizePictures.h"
#include "pixels/PixelLayout.h"
#include "resize/Resize.h"
#include "resize/SampleValue.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Must differ from the level 7 that Placed looks for, or background would count as picture.
constexpr BYTE kFill = 0xA0;

// Hands the new kernel to a unique_ptr, so the test owns it and frees it even when an ASSERT
// returns early.
std::unique_ptr<CResampleKernel> Make(int type) {
    return std::unique_ptr<CResampleKernel>(CreateResampleKernel(type));
}

struct SumCase {
    std::string name;
    std::vector<double> weights;
    std::vector<int> bytes;
    BYTE expected;
};

// The sums are 5 + 5.5 = 10.5, then 10, then -25.5 - 25.5 = -51, then 1.2 * 255 = 306, then 0.
// They cover a tie, an exact level and both ends of the range.
const std::vector<SumCase> kSums = {
    {"HalfOf10AndHalfOf11RoundsUp", {0.5, 0.5}, {10, 11}, 11},
    {"HalfOf10AndHalfOf10", {0.5, 0.5}, {10, 10}, 10},
    {"NegativeLobesCutAtZero", {-0.1, 1.2, -0.1}, {255, 0, 255}, 0},
    {"OvershootCutAt255", {-0.1, 1.2, -0.1}, {0, 255, 0}, 255},
    {"MinusPointSevenTruncatesToZero", {1.0}, {0}, 0},
};

TEST(FilteredValue, SumsRoundHalfUpAndStayInAByte) {
    for (const SumCase& c : kSums) {
        double sum = 0;
        for (std::size_t i = 0; i < c.weights.size(); ++i) {
            sum = sum + c.weights[i] * c.bytes[i];
        }
        EXPECT_EQ(ByteFromSum(sum), c.expected) << c.name;
    }
    // With the half added this is -0.2, which must give 0 and not wrap round to 255.
    EXPECT_EQ(ByteFromSum(-0.7), 0);
    // An exact tie: 127.5 + 0.5 = 128. Both numbers are exact in binary, so the result does not
    // hang on the last bit.
    EXPECT_EQ(ByteFromSum(127.5), 128);
    EXPECT_EQ(ByteFromBitSum(0.5), 128);  // 0.5 x 255 + 0.5
    EXPECT_EQ(ByteFromBitSum(1.0), 255);
}

// Box 8 -> 4: the first two spans are 0..2 and 2..4, each with the weights 0.5, 0.5, 0.
TEST(FilteredPass, RowsOfBytesTakeTheirSpansWeights) {
    const auto kernel = Make(KERNEL_BOX);
    const CFilteredScaler scaler(kernel.get());
    // Pixel 0 averages 10 and 11 to 10.5, which rounds to 11, and pixel 1 averages 10 and 10.
    // Dropping the half before truncation would make both 10.
    const BitmapHandle source = MakePicture(8, 1, 8, {{10, 11, 10, 10, 0, 0, 0, 0}});
    const BitmapHandle destination = MakePicture(4, 1, 8);
    ASSERT_EQ(scaler.ScaleRows(source.get(), 8, 1, destination.get(), 4, 1), 1);
    const BYTE* line = FreeImage_GetScanLine(destination.get(), 0);
    EXPECT_EQ(line[0], 11);
    EXPECT_EQ(line[1], 10);
}

TEST(FilteredPass, ABitThatCountsOneBesideOneThatCountsZeroGives128) {
    const auto kernel = Make(KERNEL_BOX);
    const CFilteredScaler scaler(kernel.get());
    // 0x80 sets only the leftmost pixel, so the first span holds one set and one clear bit.
    const BitmapHandle source = MakePicture(8, 1, 1, {{0x80}});
    const BitmapHandle across = MakePicture(4, 1, 8);
    ASSERT_EQ(scaler.ScaleRows(source.get(), 8, 1, across.get(), 4, 1), 1);
    EXPECT_EQ(FreeImage_GetScanLine(across.get(), 0)[0], 128);

    // The same pair of bits stood upright: row 0 is set and row 1 is clear. Only the first output
    // row is checked, whose span gives no weight to anything beyond these two rows.
    const BitmapHandle column = MakePicture(1, 8, 1, {{0x80}, {0x00}});
    const BitmapHandle down = MakePicture(1, 4, 8);
    ASSERT_EQ(scaler.ScaleColumns(column.get(), 1, 8, down.get(), 1, 4), 1);
    EXPECT_EQ(FreeImage_GetScanLine(down.get(), 0)[0], 128);
}

// A clear bit is white in a MINISWHITE picture, filtered or converted.
TEST(FilteredPass, AClearMinIsWhiteLineIsWhiteThroughEveryBitmapPass) {
    const auto kernel = Make(KERNEL_BILINEAR);
    const CFilteredScaler scaler(kernel.get());
    const BitmapHandle source = MakeMinIsWhitePicture(8, 8, 1);
    // Clears the pixels only; the palette, which makes the picture MINISWHITE, stays. The
    // assertion below makes sure of that, since otherwise clear bits would be black and 255 the
    // wrong level to expect.
    std::memset(FreeImage_GetBits(source.get()), 0, FreeImage_GetPitch(source.get()) * 8);
    ASSERT_EQ(FreeImage_GetColorType(source.get()), FIC_MINISWHITE);
    struct Size {
        std::uint32_t width, height;
    };
    // 5x8 filters the rows, 8x8 keeps the width and so converts the lines without filtering, and
    // 8x3 filters the columns. All must give 255, so the two ways of reading a bit have to agree.
    for (const Size size : {Size{5, 8}, Size{8, 8}, Size{8, 3}}) {
        const BitmapHandle destination = MakePicture(size.width, size.height, 8);
        if (size.height == 8) {
            ASSERT_EQ(scaler.ScaleRows(source.get(), 8, 8, destination.get(), size.width, 8), 1);
        } else {
            ASSERT_EQ(scaler.ScaleColumns(source.get(), 8, 8, destination.get(), 8, size.height),
                      1);
        }
        for (std::uint32_t y = 0; y < size.height; ++y) {
            const BYTE* line = FreeImage_GetScanLine(destination.get(), static_cast<int>(y));
            for (std::uint32_t x = 0; x < size.width; ++x) {
                ASSERT_EQ(line[x], 255) << size.width << " x " << size.height << " at " << x;
            }
        }
    }
}

TEST(FilteredPass, RowsOfEqualWidthAreCopiedWithTheirPadding) {
    const auto kernel = Make(KERNEL_BILINEAR);
    const CFilteredScaler scaler(kernel.get());
    const BitmapHandle source = MakeRandomPicture(5, 3, 24, 11);
    const BitmapHandle destination = MakePicture(5, 3, 24);
    ASSERT_EQ(scaler.ScaleRows(source.get(), 5, 3, destination.get(), 5, 3), 1);
    // 5 pixels of 24 bits take 15 bytes in a pitch of 16, so the 48 bytes compared include one
    // byte of padding in each row.
    const std::size_t bytes = FreeImage_GetPitch(source.get()) * 3;
    EXPECT_EQ(std::vector<BYTE>(FreeImage_GetBits(destination.get()),
                                FreeImage_GetBits(destination.get()) + bytes),
              std::vector<BYTE>(FreeImage_GetBits(source.get()),
                                FreeImage_GetBits(source.get()) + bytes));
}

TEST(FilteredPass, ASixteenBitSourceWhoseWidthChangesIsNotFiltered) {
    const auto kernel = Make(KERNEL_BOX);
    const CFilteredScaler scaler(kernel.get());
    const BitmapHandle source = MakeRandomPicture(8, 2, 16, 3);
    // The destination starts at a known value, so that any write to it would show. The pass still
    // returns 1: the result does not tell the caller that nothing was filtered.
    const BitmapHandle destination = MakeFlatPicture(4, 2, 16, 0x5A);
    EXPECT_EQ(scaler.ScaleRows(source.get(), 8, 2, destination.get(), 4, 2), 1);
    const BYTE* bits = FreeImage_GetBits(destination.get());
    for (unsigned i = 0; i < FreeImage_GetPitch(destination.get()) * 2; ++i) {
        ASSERT_EQ(bits[i], 0x5A);
    }
}

// The first and last canvas pixels that the picture covers in each direction.
struct Covered {
    // -1 means that no covered pixel has been found yet.
    int firstColumn = -1, lastColumn = -1, firstRow = -1, lastRow = -1;
};

// Renders a flat picture at its own size, so that the only question is where it lands, and finds
// its extent by looking for the level 7. Rows count from the start of the canvas's memory, the
// bottom row.
Covered Placed(unsigned depth, unsigned pictureWidth, unsigned pictureHeight, int canvasWidth,
               int canvasHeight) {
    const BitmapHandle picture = MakeFlatPicture(pictureWidth, pictureHeight, depth, 7);
    const std::uint32_t stride = RowStride(static_cast<std::uint32_t>(canvasWidth), depth);
    GuardedTarget canvas(stride * static_cast<std::size_t>(canvasHeight), kFill);
    EXPECT_EQ(ScaleFiltered(picture.get(), static_cast<int>(pictureWidth),
                            static_cast<int>(pictureHeight), KERNEL_BOX, static_cast<int>(depth),
                            canvasWidth, canvasHeight, canvas.data()),
              1);
    EXPECT_TRUE(canvas.GuardsIntact());
    Covered covered;
    const unsigned bytes = depth / 8;
    for (int y = 0; y < canvasHeight; ++y) {
        for (int x = 0; x < canvasWidth; ++x) {
            // The first byte of a pixel is enough to tell picture from background.
            if (canvas.data()[static_cast<std::size_t>(y) * stride + x * bytes] != 7) {
                continue;
            }
            // x starts again in each row, so the smallest and largest must be kept across rows. y
            // only grows, so the first hit fixes firstRow and the latest one is lastRow.
            if (covered.firstColumn < 0 || x < covered.firstColumn) {
                covered.firstColumn = x;
            }
            covered.lastColumn = std::max(covered.lastColumn, x);
            if (covered.firstRow < 0) {
                covered.firstRow = y;
            }
            covered.lastRow = y;
        }
    }
    return covered;
}

struct PlacementCase {
    std::string name;
    unsigned depth, pictureWidth, pictureHeight;
    int canvasWidth, canvasHeight;
    int firstColumn, firstRow;
};

// The column is half the difference of the strides in bytes, lowered to a multiple that depends on
// the depth. 24 bits: (304 - 152) / 2 = 76, lowered to 75, column 25. 8 bits: (104 - 52) / 2 = 26,
// lowered to 24. 32 bits: (212 - 200) / 2 = 6, lowered to 4, column 1. 16 bits: (20 - 8) / 2 = 6,
// not lowered, column 3. The row is half the difference of the heights, rounded down: (8 - 3) / 2
// = 2.
const std::vector<PlacementCase> kPlacements = {
    {"TwentyFourBitsStartOnAWholePixel", 24, 50, 1, 101, 1, 25, 0},
    {"EightBitsAreLoweredToAMultipleOfThreeBytes", 8, 50, 1, 101, 1, 24, 0},
    {"ThirtyTwoBitsStartOnAFourByteBoundary", 32, 50, 1, 53, 1, 1, 0},
    {"AnOddHeightDifferenceLeavesTheExtraRowOnTop", 24, 4, 3, 4, 8, 0, 2},
    {"ExactlyTheCanvasSizeFillsIt", 32, 6, 5, 6, 5, 0, 0},
    {"SixteenBitsAreCentredByHalfTheStrideDifference", 16, 3, 2, 9, 2, 3, 0},
};

class FilteredPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(FilteredPlacement, PutsTheWholePictureWhereTheStridesSay) {
    const PlacementCase& c = GetParam();
    const Covered covered =
        Placed(c.depth, c.pictureWidth, c.pictureHeight, c.canvasWidth, c.canvasHeight);
    EXPECT_EQ(covered.firstColumn, c.firstColumn);
    // First and last together show that the picture is neither cut off nor spread beyond its size.
    EXPECT_EQ(covered.lastColumn, c.firstColumn + static_cast<int>(c.pictureWidth) - 1);
    EXPECT_EQ(covered.firstRow, c.firstRow);
    EXPECT_EQ(covered.lastRow, c.firstRow + static_cast<int>(c.pictureHeight) - 1);
}

// The case's name becomes part of the test's name, so it must be unique in the list and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Placements, FilteredPlacement, testing::ValuesIn(kPlacements),
                         [](const auto& info) { return info.param.name; });

// Scaled 300 pixels in a canvas of 201: the view scrolls to 49 in both directions, so the
// canvas shows columns 49 to 249 and rows 49 to 249 from the top, 50 to 250 from the bottom.
TEST(FilteredPlacement, ALargerScaledPictureShowsTheWindowAtTheScrollPosition) {
    std::vector<std::vector<BYTE>> rows(300, std::vector<BYTE>(300));
    for (unsigned y = 0; y < 300; ++y) {
        for (unsigned x = 0; x < 300; ++x) {
            // One column further changes the level by 1 and one row further by 2, modulo 256, so a
            // window that is off by one in either direction fails. The scaled size equals the
            // source's, so the levels should come through unchanged.
            rows[y][x] = static_cast<BYTE>((x + 2 * y) % 256);
        }
    }
    const BitmapHandle picture = MakePicture(300, 300, 8, rows);
    // 201 bytes round up to a stride of 204; the 3 bytes of padding are not compared.
    const std::uint32_t stride = RowStride(201, 8);
    GuardedTarget canvas(stride * 201, kFill);
    ASSERT_EQ(ScaleFiltered(picture.get(), 300, 300, KERNEL_BILINEAR, 8, 201, 201, canvas.data()),
              1);
    EXPECT_TRUE(canvas.GuardsIntact());
    for (unsigned y = 0; y < 201; ++y) {
        for (unsigned x = 0; x < 201; ++x) {
            ASSERT_EQ(canvas.data()[y * stride + x], rows[y + 50][x + 49]) << x << ", " << y;
        }
    }
}

// A billion-fold zoom cannot be made whole; a region in its middle needs only the few source
// pixels under it, where bilinear weights of about a half meet between 0 and 200.
TEST(FilteredPlacement, AnAbsurdZoomComputesOnlyTheWindow) {
    const BitmapHandle picture = MakeGreyPicture({{0, 200}, {0, 200}});
    const std::uint32_t stride = RowStride(16, 8);
    GuardedTarget canvas(stride * 8, kFill);
    auto palette = GreyRamp();
    ScaleRequest middle =
        FrameRequest(picture.get(), 1000000000, 1000000000, 16, 8, canvas.data(), palette.data());
    // Asks for 16x8 pixels around the centre of the scaled picture, from column 499999992 and row
    // 499999996.
    middle.region = 1;
    middle.regionWidth = 16;
    middle.regionHeight = 8;
    middle.regionLeft = 500000000 - 8;
    middle.regionTop = 500000000 - 4;
    ASSERT_EQ(ScaleFiltered(middle, KERNEL_BILINEAR, 8), 1);
    EXPECT_TRUE(canvas.GuardsIntact());
    for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < 16; ++x) {
            // Halfway between the source columns 0 and 200 the level is 100. One canvas pixel is 2
            // / 1000000000 of a source pixel, so the level hardly moves across the window; the
            // tolerance leaves room for rounding.
            ASSERT_NEAR(canvas.data()[y * stride + x], 100, 1) << x << ", " << y;
        }
    }
}

struct OrderCase {
    std::string name;
    std::uint32_t width, height, scaledWidth, scaledHeight;
    bool heightFirst;
};

// Width first needs scaledWidth x height pixels in between, height first width x scaledHeight. The
// height-first size is 100 * 25 = 2500 in each case, against 50 * 50 = 2500, 60 * 50 = 3000 and 40
// * 50 = 2000.
const std::vector<OrderCase> kOrders = {
    {"ATieChangesTheWidthFirst", 100, 50, 50, 25, false},
    {"ALargerWidthFirstIntermediateChangesTheHeightFirst", 100, 50, 60, 25, true},
    {"ASmallerWidthFirstIntermediateChangesTheWidthFirst", 100, 50, 40, 25, false},
};

class FilteredPassOrder : public testing::TestWithParam<OrderCase> {};

// The two orders round the intermediate differently, so the canvas tells which one ran.
TEST_P(FilteredPassOrder, FollowsTheSmallerIntermediate) {
    const OrderCase& c = GetParam();
    EXPECT_EQ(ChangesHeightFirst(c.width, c.height, c.scaledWidth, c.scaledHeight), c.heightFirst);

    const auto kernel = Make(KERNEL_CATMULLROM);
    const CFilteredScaler scaler(kernel.get());
    const BitmapHandle picture = MakeRandomPicture(c.width, c.height, 24, 5);
    const int w = static_cast<int>(c.scaledWidth), h = static_cast<int>(c.scaledHeight);
    const std::size_t size = RowStride(c.scaledWidth, 24) * static_cast<std::size_t>(h);

    // Both orders are run by hand from their single passes, then Scale runs by itself. The canvas
    // has the scaled picture's size, so the placement offset is zero and cannot cause a
    // difference.
    GuardedTarget widthFirst(size, kFill), heightFirst(size, kFill), scaled(size, kFill);
    const BitmapHandle narrow = MakePicture(c.scaledWidth, c.height, 24);
    scaler.ScaleRows(picture.get(), c.width, c.height, narrow.get(), c.scaledWidth, c.height);
    scaler.ScaleColumnsIntoCanvas(narrow.get(), c.scaledWidth, c.height, c.scaledWidth,
                                  c.scaledHeight, 24, w, h, widthFirst.data());
    // Keeps the full width and has the final height, the mirror of the bitmap above; a wrong size
    // here would make the second pass read the wrong lines.
    const BitmapHandle low = MakePicture(c.width, c.scaledHeight, 24);
    scaler.ScaleColumns(picture.get(), c.width, c.height, low.get(), c.width, c.scaledHeight);
    scaler.ScaleRowsIntoCanvas(low.get(), c.width, c.scaledHeight, c.scaledWidth, c.scaledHeight,
                               24, w, h, heightFirst.data());
    // If both orders gave the same bytes, the comparison below would pass whichever one Scale
    // took.
    ASSERT_NE(widthFirst.Bytes(), heightFirst.Bytes());

    ASSERT_EQ(scaler.Scale(picture.get(), w, h, 24, w, h, scaled.data()), 1);
    EXPECT_EQ(scaled.Bytes(), c.heightFirst ? heightFirst.Bytes() : widthFirst.Bytes());
}

INSTANTIATE_TEST_SUITE_P(Orders, FilteredPassOrder, testing::ValuesIn(kOrders),
                         [](const auto& info) { return info.param.name; });

}  // namespace
