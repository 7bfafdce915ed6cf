// Properties that every direct scaler keeps at every depth: the bytes of its oracle, cropped
// to the window that a full render shows; no write outside the canvas; a flat picture stays
// flat at every zoom, however far the scaled picture outgrows the canvas.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <tuple>

#include "pixels/PixelLayout.h"
#include "scalers/DirectHarness.h"
#include "support/InstructionSets.h"
#include "support/PictureDifference.h"
#include "support/TestPictures.h"
#include "tests/scalers/AreaHarness.h"

namespace {

using ScalerAndDepth = std::tuple<std::size_t, std::size_t>;

class DirectScalers : public testing::TestWithParam<ScalerAndDepth> {
  protected:
    const DirectScalerEntry& Scaler() const { return DirectScalerTable()[std::get<0>(GetParam())]; }
    const DepthVariant& Depth() const { return DepthVariants()[std::get<1>(GetParam())]; }

    BitmapHandle Picture(BitmapHandle picture) const {
        if (Depth().minIsWhite) {
            MakeMinIsWhite(picture.get());
            EXPECT_EQ(FreeImage_GetColorType(picture.get()), FIC_MINISWHITE);
        }
        return picture;
    }

    void ExpectFlatAtEveryZoom(BYTE flat) const;
};

// The canvas that a geometry's render fills holds the picture the oracle gives.
testing::AssertionResult SameCanvas(const CanvasOutcome& actual, const CanvasOutcome& expected,
                                    const DirectGeometry& geometry, unsigned bpp) {
    const std::uint32_t depth = CanvasDepth(bpp);
    return SamePicture(actual.bytes, expected.bytes, RowStride(geometry.canvasWidth, depth),
                       depth / 8);
}

std::array<RGBQUAD, 256> RandomPalette(std::mt19937& random) {
    std::array<RGBQUAD, 256> palette{};
    for (RGBQUAD& entry : palette) {
        entry = RGBQUAD{static_cast<BYTE>(random()), static_cast<BYTE>(random()),
                        static_cast<BYTE>(random()), static_cast<BYTE>(random())};
    }
    return palette;
}

// Sizes from a few pixels to several times the canvas, shrinking and enlarging, so that both
// the centred picture and the window of a larger one are drawn in either direction.
std::uint32_t ScaledSize(std::mt19937& random, std::uint32_t sourceSize) {
    switch (random() % 4) {
        case 0:
            return 1 + static_cast<std::uint32_t>(random() % sourceSize);
        case 1:
            return sourceSize;
        default:
            return 1 + static_cast<std::uint32_t>(random() % 160);
    }
}

// Every instruction set, a tight copy of the source so that a read past its last byte is seen,
// and every other case under the grey ramp, which 8-bit sources copy without translating.
TEST_P(DirectScalers, MatchesTheWholePictureCroppedToTheWindow) {
    OnEveryInstructionSet([&] {
        std::mt19937 random(1234 + static_cast<std::uint32_t>(std::get<0>(GetParam()) * 31 +
                                                              std::get<1>(GetParam())));
        for (int run = 0; run < 150; ++run) {
            const auto width = static_cast<std::uint32_t>(1 + random() % (run % 3 == 0 ? 90 : 24));
            const auto height = static_cast<std::uint32_t>(1 + random() % (run % 3 == 1 ? 90 : 24));
            const BitmapHandle picture =
                Picture(MakeRandomPicture(width, height, Depth().bpp, random()));
            const TightPicture source(picture.get());
            auto palette = run % 2 ? RandomPalette(random) : GreyRamp();
            const auto canvasWidth = static_cast<std::uint32_t>(1 + random() % 48);
            const auto canvasHeight = static_cast<std::uint32_t>(1 + random() % 48);
            const DirectGeometry geometry{ScaledSize(random, width), ScaledSize(random, height),
                                          canvasWidth, canvasHeight};
            SCOPED_TRACE("source " + std::to_string(width) + "x" + std::to_string(height) + ", " +
                         Describe(geometry));

            const CanvasOutcome actual =
                RunOnCanvas(Scaler().scaler, source.get(), geometry, palette.data());
            const CanvasOutcome expected =
                ExpectedWindow(Scaler().oracle, picture.get(), geometry, palette.data());
            ASSERT_TRUE(actual.guardsIntact);
            ASSERT_TRUE(expected.guardsIntact);
            ASSERT_EQ(actual.result, expected.result);
            ASSERT_TRUE(SameCanvas(actual, expected, geometry, Depth().bpp));
        }
    });
}

// A flat picture of set bits and one of clear bits alike, so a 1-bit picture shows which bits
// its colour type lights. A depth the scaler does not draw leaves the canvas as it was.
TEST_P(DirectScalers, FlatPictureStaysFlatAtEveryZoom) {
    for (const BYTE flat : {BYTE{0x37}, BYTE{0}}) {
        SCOPED_TRACE(testing::Message() << "flat " << int{flat});
        ExpectFlatAtEveryZoom(flat);
    }
}

void DirectScalers::ExpectFlatAtEveryZoom(BYTE flat) const {
    const unsigned bpp = Depth().bpp;
    const bool drawn = bpp != 4 && bpp != 16;
    const BitmapHandle picture = Picture(MakeFlatPicture(13, 9, bpp, flat));
    auto palette = GreyRamp();
    const bool lit = (flat != 0) != Depth().minIsWhite;
    const BYTE shown = bpp > 1 ? flat : lit ? 255 : 0;
    const std::uint32_t canvasDepth = CanvasDepth(bpp);
    const std::size_t valuesPerPixel = canvasDepth == 8 ? 1
                                       : canvasDepth == 24 || Scaler().drawsFourthByte
                                           ? canvasDepth / 8
                                           : 3;
    const DirectGeometry zooms[] = {
        {1, 1, 37, 23},      {4, 3, 37, 23},      {13, 9, 37, 23},
        {27, 19, 37, 23},    {91, 63, 37, 23},    {38, 24, 37, 23},
        {100000, 3, 37, 23}, {3, 100000, 37, 23}, {100000, 100000, 37, 23},
    };
    for (const DirectGeometry& geometry : zooms) {
        SCOPED_TRACE(Describe(geometry));
        const CanvasOutcome outcome =
            RunOnCanvas(Scaler().scaler, picture.get(), geometry, palette.data());
        ASSERT_TRUE(outcome.guardsIntact);
        if (!drawn) {
            EXPECT_EQ(outcome.result, Scaler().undrawnResult);
            EXPECT_EQ(std::count(outcome.bytes.begin(), outcome.bytes.end(), kCanvasFill),
                      static_cast<std::ptrdiff_t>(outcome.bytes.size()));
            continue;
        }
        ASSERT_EQ(outcome.result, 1);
        const std::size_t pixels = std::min(geometry.scaledWidth, geometry.canvasWidth) *
                                   std::min(geometry.scaledHeight, geometry.canvasHeight);
        EXPECT_EQ(
            static_cast<std::size_t>(std::count(outcome.bytes.begin(), outcome.bytes.end(), shown)),
            pixels * valuesPerPixel);
        EXPECT_TRUE(std::all_of(outcome.bytes.begin(), outcome.bytes.end(),
                                [&](BYTE b) { return b == shown || b == kCanvasFill; }));
    }
}

// At the source's own size a copying scaler shows every source pixel as it is, a 1-bit pixel
// by its colour type, in every depth it draws.
TEST(DirectScalersAtTheSourceSize, CopyEveryPixel) {
    for (const DirectScalerEntry& scaler : DirectScalerTable()) {
        if (!scaler.copiesAtSourceSize) {
            continue;
        }
        for (const DepthVariant& depth : DepthVariants()) {
            if (depth.bpp == 4 || depth.bpp == 16) {
                continue;
            }
            SCOPED_TRACE(scaler.name + depth.name);
            const BitmapHandle picture = MakeRandomPicture(13, 7, depth.bpp, 99);
            if (depth.minIsWhite) {
                MakeMinIsWhite(picture.get());
            }
            auto palette = GreyRamp();
            const CanvasOutcome outcome =
                RunOnCanvas(scaler.scaler, picture.get(), {13, 7, 13, 7}, palette.data());
            ASSERT_EQ(outcome.result, 1);
            ASSERT_TRUE(outcome.guardsIntact);
            const std::uint32_t canvasDepth = CanvasDepth(depth.bpp);
            const std::size_t pixelBytes = canvasDepth / 8;
            const std::size_t stride = RowStride(13, canvasDepth);
            for (unsigned r = 0; r < 7; ++r) {
                for (unsigned c = 0; c < 13; ++c) {
                    std::vector<BYTE> expected = CopiedPixel(picture.get(), r, c);
                    if (pixelBytes == 4 && !scaler.drawsFourthByte) {
                        expected[3] = kCanvasFill;
                    }
                    const auto shown = outcome.bytes.begin() +
                                       static_cast<std::ptrdiff_t>(r * stride + c * pixelBytes);
                    ASSERT_EQ(
                        std::vector<BYTE>(shown, shown + static_cast<std::ptrdiff_t>(pixelBytes)),
                        expected)
                        << "row " << r << ", column " << c;
                }
            }
        }
    }
}

// The frame render gives colour canvases no palette: a colour picture is drawn without one.
TEST(DirectScalersWithoutPalette, DrawColourPictures) {
    for (const DirectScalerEntry& scaler : DirectScalerTable()) {
        for (unsigned bpp : {24u, 32u}) {
            SCOPED_TRACE(scaler.name + " " + std::to_string(bpp) + " bits");
            const BitmapHandle picture = MakeRandomPicture(29, 17, bpp, 5);
            auto palette = GreyRamp();
            for (const DirectGeometry& geometry :
                 {DirectGeometry{29, 17, 40, 30}, DirectGeometry{11, 7, 40, 30},
                  DirectGeometry{290, 170, 40, 30}}) {
                const CanvasOutcome actual =
                    RunOnCanvas(scaler.scaler, picture.get(), geometry, nullptr);
                const CanvasOutcome expected =
                    ExpectedWindow(scaler.oracle, picture.get(), geometry, palette.data());
                ASSERT_TRUE(actual.guardsIntact);
                EXPECT_EQ(actual.result, 1);
                EXPECT_TRUE(SameCanvas(actual, expected, geometry, bpp));
            }
        }
    }
}

struct DeepWindowExample {
    const char* name;
    unsigned bpp;
    std::uint32_t sourceWidth;
    std::uint32_t sourceHeight;
    DirectGeometry geometry;
};

class DirectDeepWindow : public testing::TestWithParam<std::tuple<std::size_t, DeepWindowExample>> {
};

// Far from the picture's corner, where skipped rows and columns add up to the most state.
TEST_P(DirectDeepWindow, EqualsTheSameCropOfTheWholePicture) {
    const DirectScalerEntry& scaler = DirectScalerTable()[std::get<0>(GetParam())];
    const DeepWindowExample& example = std::get<1>(GetParam());
    const BitmapHandle picture =
        MakeRandomPicture(example.sourceWidth, example.sourceHeight, example.bpp, 77);
    auto palette = GreyRamp();
    const CanvasOutcome actual =
        RunOnCanvas(scaler.scaler, picture.get(), example.geometry, palette.data());
    const CanvasOutcome expected =
        ExpectedWindow(scaler.oracle, picture.get(), example.geometry, palette.data());
    ASSERT_TRUE(actual.guardsIntact);
    EXPECT_EQ(actual.result, 1);
    EXPECT_TRUE(SameCanvas(actual, expected, example.geometry, example.bpp));
}

INSTANTIATE_TEST_SUITE_P(
    EveryScaler, DirectDeepWindow,
    testing::Combine(
        testing::Range<std::size_t>(0, 3),
        testing::Values(DeepWindowExample{"Enlarged24", 24, 7, 5, {1201, 803, 37, 23}},
                        DeepWindowExample{"Enlarged8", 8, 7, 5, {1201, 803, 37, 23}},
                        DeepWindowExample{"Shrunk24", 24, 400, 300, {333, 251, 37, 23}},
                        DeepWindowExample{"Shrunk8", 8, 400, 300, {333, 251, 37, 23}})),
    [](const testing::TestParamInfo<std::tuple<std::size_t, DeepWindowExample>>& info) {
        return DirectScalerTable()[std::get<0>(info.param)].name + std::get<1>(info.param).name;
    });

struct PlacementExample {
    const char* name;
    std::size_t scaler;  // index into DirectScalerTable()
    unsigned bpp;
    std::uint32_t scaledWidth;
    std::uint32_t canvasWidth;
    std::size_t firstByte;  // of the picture in the canvas row
    std::size_t lastByte;
};

class DirectPlacement : public testing::TestWithParam<PlacementExample> {};

// The picture is centred on row strides, the offset lowered to a whole pixel where the scaler
// says so.
TEST_P(DirectPlacement, CentresOnRowStrides) {
    const PlacementExample& example = GetParam();
    constexpr BYTE kFlat = 0x37;
    const BitmapHandle picture = MakeFlatPicture(example.scaledWidth, 1, example.bpp, kFlat);
    auto palette = GreyRamp();
    const CanvasOutcome outcome =
        RunOnCanvas(DirectScalerTable()[example.scaler].scaler, picture.get(),
                    {example.scaledWidth, 1, example.canvasWidth, 1}, palette.data());
    ASSERT_EQ(outcome.result, 1);
    const auto first = std::find(outcome.bytes.begin(), outcome.bytes.end(), kFlat);
    const auto last = std::find(outcome.bytes.rbegin(), outcome.bytes.rend(), kFlat);
    EXPECT_EQ(static_cast<std::size_t>(first - outcome.bytes.begin()), example.firstByte);
    EXPECT_EQ(outcome.bytes.size() - 1 - static_cast<std::size_t>(last - outcome.bytes.rbegin()),
              example.lastByte);
}

constexpr std::size_t kNearest = 0, kLowpass = 1, kPnm = 2;

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, DirectPlacement,
    testing::Values(
        // strides 52 and 100: columns 24 to 73
        PlacementExample{"NearestGrey50In100", kNearest, 8, 50, 100, 24, 73},
        // strides 152 and 304: offset 76 lowered to 75, pixel 25
        PlacementExample{"NearestColour50In101", kNearest, 24, 50, 101, 75, 224},
        PlacementExample{"LowpassGrey50In100", kLowpass, 8, 50, 100, 24, 73},
        PlacementExample{"LowpassColour50In101", kLowpass, 24, 50, 101, 75, 224},
        PlacementExample{"PnmColour50In101", kPnm, 24, 50, 101, 75, 224},
        // strides 48 and 100: offset 26, which the PNM scalers lower to 24
        PlacementExample{"NearestGrey46In100", kNearest, 8, 46, 100, 26, 71},
        PlacementExample{"PnmGrey46In100", kPnm, 8, 46, 100, 24, 69},
        // strides 12 and 24: offset 6 lowered to 4, a whole 32-bit pixel
        PlacementExample{"NearestFourBytes3In6", kNearest, 32, 3, 6, 4, 15},
        PlacementExample{"LowpassFourBytes3In6", kLowpass, 32, 3, 6, 4, 15},
        PlacementExample{"PnmFourBytes3In6", kPnm, 32, 3, 6, 4, 14}),
    [](const testing::TestParamInfo<PlacementExample>& info) { return info.param.name; });

std::string Name(const testing::TestParamInfo<ScalerAndDepth>& info) {
    return DirectScalerTable()[std::get<0>(info.param)].name +
           DepthVariants()[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(EveryScalerAndDepth, DirectScalers,
                         testing::Combine(testing::Range<std::size_t>(0, 3),
                                          testing::Range<std::size_t>(0, 7)),
                         Name);

}  // namespace
