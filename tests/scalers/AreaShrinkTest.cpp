#include "pixels/PixelLayout.h"
#include "scalers/Scalers.h"
#include "tests/scalers/AreaHarness.h"

#include <algorithm>

INSTANTIATE_TEST_SUITE_P(AreaShrink, AreaScalerTest, testing::Values(kAreaShrink));

namespace {

constexpr BYTE kBackground = 0xA0;

Rendering Shrink(FIBITMAP* source, const AreaGeometry& g, RGBQUAD* palette = nullptr) {
    auto ramp = GreyRamp();
    return Render(ScaleAreaShrink, source, g, palette ? palette : ramp.data(), kBackground);
}

// 8 x 8 grey, bottom row first: zero but for one lit pixel in the bottom-left 2 x 2 block,
// column 6 holding 100 + 10 r and row 6 holding 7 + 20 c.
BitmapHandle EightByEight() {
    std::vector<std::vector<BYTE>> rows(8, std::vector<BYTE>(8, 0));
    rows[1][1] = 255;
    for (unsigned r = 0; r < 8; ++r) {
        rows[r][6] = static_cast<BYTE>(100 + 10 * r);
    }
    for (unsigned c = 0; c < 8; ++c) {
        rows[6][c] = static_cast<BYTE>(7 + 20 * c);
    }
    return MakePicture(8, 8, 8, rows);
}

}  // namespace

// Divisor 2: every footprint is a 2 x 2 block, the mean plus an eighth, truncated; the last
// column and the top row reach the picture's edge and copy their footprint's first pixel.
TEST(AreaShrink, HalvesAnEightByEightPicture) {
    struct Row {
        const char* name;
        unsigned i, j;
        BYTE expected;
    };
    const Row rows[] = {
        {"block 0, 0, 0, 255", 0, 0, 63},
        {"dark block", 1, 1, 0},
        {"weight 0 on column 6 is read but adds nothing", 1, 2, 0},
        {"weight 0 on row 6 and column 6", 2, 2, 0},
        {"last column copies row 0, column 6", 0, 3, 100},
        {"last column copies row 4, column 6", 2, 3, 140},
        {"top row copies row 6, column 0", 3, 0, 7},
        {"top row copies row 6, column 4", 3, 2, 87},
        {"top right corner copies row 6, column 6", 3, 3, 127},
    };
    const BitmapHandle picture = EightByEight();
    const Rendering r = Shrink(picture.get(), FullRender(4, 4, 4, 4));
    ASSERT_EQ(r.result, 1);
    for (const Row& row : rows) {
        EXPECT_EQ(r.target.data()[row.i * 4 + row.j], row.expected) << row.name;
    }
}

TEST(AreaShrink, LitBitsFollowTheColourType) {
    struct Row {
        bool minIsWhite;
        bool bitsSet;
        BYTE expected;
    };
    const Row rows[] = {{false, false, 0}, {false, true, 255}, {true, false, 255}, {true, true, 0}};
    for (const Row& row : rows) {
        const BitmapHandle picture = MakeFlatPicture(8, 8, 1, row.bitsSet ? 1 : 0);
        const TightPicture source(picture.get(), row.minIsWhite);
        const Rendering r = Shrink(source.get(), FullRender(4, 4, 4, 4));
        SCOPED_TRACE(testing::Message() << (row.minIsWhite ? "min is white" : "min is black")
                                        << (row.bitsSet ? ", set" : ", clear"));
        EXPECT_EQ(r.target.data()[0], row.expected) << "an averaged pixel";
        EXPECT_EQ(r.target.data()[15], row.expected) << "an edge pixel";
    }
}

// A flat 8 x 8 picture of each depth halved: the first target pixel, or the background.
TEST(AreaShrink, DrawsEachDepth) {
    struct Row {
        const char* name;
        unsigned bpp;
        std::vector<BYTE> sourcePixel;
        std::vector<BYTE> targetPixel;
    };
    const Row rows[] = {
        {"1 bit, set: 255 whatever the palette", 1, {0xFF}, {255}},
        {"8 bits: red of the palette entry", 8, {7}, {200}},
        {"24 bits: blue, green, red", 24, {10, 20, 30}, {10, 20, 30}},
        {"32 bits: blue, green, red, opaque", 32, {10, 20, 30, 40}, {10, 20, 30, 0xFF}},
        {"4 bits: not drawn", 4, {0x35}, {kBackground}},
        {"16 bits: not drawn", 16, {0x12, 0x34}, {kBackground, kBackground}},
    };
    for (const Row& row : rows) {
        std::vector<BYTE> line;
        for (int c = 0; c < 8; ++c) {
            line.insert(line.end(), row.sourcePixel.begin(), row.sourcePixel.end());
        }
        const BitmapHandle picture =
            MakePicture(8, 8, row.bpp, std::vector<std::vector<BYTE>>(8, line));
        auto palette = GreyRamp();
        palette[7] = RGBQUAD{2, 1, 200, 0};
        const Rendering r = Shrink(picture.get(), FullRender(4, 4, 4, 4), palette.data());
        EXPECT_EQ(r.result, 1) << row.name;
        const std::vector<BYTE> first(r.target.data(), r.target.data() + row.targetPixel.size());
        EXPECT_EQ(first, row.targetPixel) << row.name;
    }
}

// A smaller scaled picture is centred by row strides, lowered to a whole pixel.
TEST(AreaShrink, CentresASmallerPicture) {
    struct Row {
        const char* name;
        unsigned bpp;
        std::uint32_t scaledWidth, scaledHeight, canvasWidth, canvasHeight;
        std::uint32_t startByte, startRow;
    };
    const Row rows[] = {
        {"50 x 40 in 80 x 60 at 8 bits: (80 - 52) / 2 bytes", 8, 50, 40, 80, 60, 14, 10},
        {"50 in 101 at 24 bits: 76 bytes lowered to 75", 24, 50, 10, 101, 10, 75, 0},
        {"50 in 101 at 32 bits: 102 bytes lowered to 100", 32, 50, 10, 101, 10, 100, 0},
        {"52 in 53 at 8 bits: the last column lies in the row padding", 8, 52, 3, 53, 3, 2, 0},
    };
    for (const Row& row : rows) {
        const BitmapHandle picture =
            MakeFlatPicture(2 * row.scaledWidth, 2 * row.scaledHeight, row.bpp, 0x5A);
        const Rendering r = Shrink(picture.get(), FullRender(row.scaledWidth, row.scaledHeight,
                                                             row.canvasWidth, row.canvasHeight));
        const std::vector<BYTE> bytes = r.target.Bytes();
        const auto first = std::find(bytes.begin(), bytes.end(), BYTE{0x5A}) - bytes.begin();
        const std::uint32_t stride = RowStride(row.canvasWidth, row.bpp);
        EXPECT_EQ(first, row.startRow * stride + row.startByte) << row.name;
        const std::size_t last = (row.startRow + row.scaledHeight - 1) * stride + row.startByte +
                                 row.scaledWidth * row.bpp / 8 - 1;
        EXPECT_NE(bytes[last], kBackground) << row.name;
        EXPECT_TRUE(last + 1 == bytes.size() || bytes[last + 1] == kBackground) << row.name;
    }
}

// 24-bit, 2 columns, 700 rows, each pixel naming its row (blue the low byte, green the high).
// Scaled to one column every pixel is an edge pixel, so the target shows the rows it reads.
TEST(AreaShrink, WindowOfATallerPictureStartsAtTheScrollPosition) {
    std::vector<std::vector<BYTE>> rows;
    for (unsigned r = 0; r < 700; ++r) {
        const BYTE low = static_cast<BYTE>(r & 0xFF), high = static_cast<BYTE>(r >> 8);
        rows.push_back({low, high, 0, low, high, 0});
    }
    const BitmapHandle picture = MakePicture(2, 700, 24, rows);
    // Scaled 300 rows high in a canvas of 201: the view scrolls to row 49 from the top, so the
    // canvas's bottom row is scaled row 50 from the bottom. Row map[50] = 1867 (row 116 and
    // 11/16), row map[250] = 9333 (row 583 and 5/16).
    const Rendering r = Shrink(picture.get(), FullRender(1, 300, 1, 201));
    ASSERT_EQ(r.result, 1);
    auto rowShown = [&](unsigned i) {
        return r.target.data()[i * 4] + 256 * r.target.data()[i * 4 + 1];
    };
    EXPECT_EQ(rowShown(0), 116);
    EXPECT_EQ(rowShown(200), 583);
}

// Picture 100 x 100 with pixel (r, c) = r + c, at divisor 1.5 (scaled 67 x 67) in a 60 x 60
// canvas: a region at top 0 ends on the picture's last row. Its top row reads rows 98 and 99,
// so it is an edge row and copies row 98; nothing beyond row 99 is read.
TEST(AreaShrink, RegionAtTheTopCopiesTheLastRowsAsEdge) {
    std::vector<std::vector<BYTE>> rows(100, std::vector<BYTE>(100));
    for (unsigned r = 0; r < 100; ++r) {
        for (unsigned c = 0; c < 100; ++c) {
            rows[r][c] = static_cast<BYTE>(r + c);
        }
    }
    const BitmapHandle picture = MakePicture(100, 100, 8, rows);
    const TightPicture source(picture.get());
    AreaGeometry g = FullRender(67, 67, 60, 60);
    g.region = 1;
    g.regionWidth = 20;
    g.regionHeight = 10;
    const Rendering r = Shrink(source.get(), g);
    ASSERT_EQ(r.result, 1);
    const BYTE* topRow = r.target.data() + 9 * RowStride(20, 8);
    EXPECT_EQ(topRow[0], 98);
    EXPECT_EQ(topRow[1], 99) << "column map[1] = 24: source column 1";
}

// One column at divisor 1.5: every pixel copies the source pixel at its footprint's first row.
TEST(AreaShrink, OnePixelWideSourceCopiesItsRows) {
    std::vector<std::vector<BYTE>> rows;
    for (unsigned r = 0; r < 10; ++r) {
        rows.push_back({static_cast<BYTE>(10 * r)});
    }
    const BitmapHandle picture = MakePicture(1, 10, 8, rows);
    const TightPicture source(picture.get());
    const Rendering r = Shrink(source.get(), FullRender(1, 7, 1, 7));
    const std::vector<BYTE> expected{0, 10, 20, 40, 50, 70, 80};  // rows 0, 1, 2, 4, 5, 7, 8
    std::vector<BYTE> shown;
    for (unsigned i = 0; i < 7; ++i) {
        shown.push_back(r.target.data()[i * 4]);
    }
    EXPECT_EQ(shown, expected);
}

// Beyond divisor 256 a footprint's sum leaves 32 bits; the mean must stay the mean.
TEST(AreaShrink, StaysExactAtDivisorsBeyond256) {
    const BitmapHandle picture = MakeFlatPicture(700, 700, 8, 255);
    const Rendering r = Shrink(picture.get(), FullRender(2, 2, 2, 2));  // divisor 350
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.target.data()[0], 255) << "an averaged pixel of 350 x 350 source pixels";
}
