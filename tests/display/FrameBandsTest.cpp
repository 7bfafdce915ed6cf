// A frame drawn in bands on the band threads holds the bytes of one draw of the whole canvas,
// in every mode, at every depth and zoom, with both instruction sets, and writes nothing
// outside the canvas; a picture with transparency holds the bytes of one whole draw
// composited over the checkerboard, wherever the frame's window starts.
#include "display/Checkerboard.h"
#include "display/FrameBands.h"
#include "display/RescaleModes.h"
#include "kernels/InstructionSet.h"
#include "loading/DisplayForm.h"
#include "pixels/PixelLayout.h"
#include "platform/thread/MessageBox.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace {

// Targets start with this value, so a byte that one way of drawing writes and the other leaves
// alone shows up as a difference, unless the byte written happens to be the same.
constexpr BYTE kFill = 0xA0;

// The outcome of one draw: the scaler's return value and the canvas with its guards. Both are
// compared, so a refusal must be the same in bands as in one piece.
struct Drawn {
    int result = 0;
    GuardedTarget target{0, kFill};
};

// Zero bands stands for one direct call of the scaler, the reference for the banded draws. The
// request is taken by value, so the pointers to this call's target and palette go into a copy and
// the caller can use its request again.
Drawn Draw(RescaleMode mode, float divisor, ScaleRequest request, std::uint32_t depth,
           unsigned bands) {
    Drawn drawn;
    drawn.target = GuardedTarget(
        std::size_t{RowStride(request.canvasWidth, depth)} * request.canvasHeight, kFill);
    // The choice of ramp alternates with the mode number, so a mode gets the same palette for the
    // whole draw and the banded ones.
    auto palette = GreyRamp(static_cast<int>(mode) % 2 == 0);
    request.targetBits = drawn.target.data();
    request.targetPalette = palette.data();
    drawn.result = bands == 0 ? ScaleInMode(mode, divisor, request)
                              : ScaleInBands(mode, divisor, request, bands);
    return drawn;
}

// A random picture size, its scaled size at the divisor, and a canvas smaller than the scaled
// picture (a window of it) or larger (the picture centred), in either direction.
struct Geometry {
    unsigned width, height;
    std::uint32_t scaledWidth, scaledHeight;
    std::uint32_t canvasWidth, canvasHeight;
};

Geometry RandomGeometry(std::mt19937& random, float divisor) {
    Geometry g{};
    g.width = 6 + random() % 150;
    g.height = 6 + random() % 150;
    g.scaledWidth =
        std::max<std::uint32_t>(1, static_cast<std::uint32_t>(g.width / divisor + 0.5f));
    g.scaledHeight =
        std::max<std::uint32_t>(1, static_cast<std::uint32_t>(g.height / divisor + 0.5f));
    g.canvasWidth = 1 + random() % (g.scaledWidth + 40);
    g.canvasHeight = 1 + random() % (g.scaledHeight + 40);
    return g;
}

// The thread count and the instruction set are shared by the whole process. TearDown also runs
// after a failed assertion has left a test in the middle of its loops, so the next test does not
// inherit either.
class FrameBands : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        // Answers message boxes at once, so that a mode that reports a picture it refuses does not
        // hold up the run.
        SetMessageBoxPresenter([](const std::string&, UINT) { return IDOK; });
        SetBandThreads(4);
    }
    void TearDown() override {
        SetBandThreads(0);
        ChooseInstructionSet(std::nullopt);
    }
};

TEST_P(FrameBands, HoldTheBytesOfOneWholeDraw) {
    const auto mode = static_cast<RescaleMode>(GetParam());
    // The seed depends only on the mode, so each run draws the same sizes and pictures and a
    // failure can be repeated.
    std::mt19937 random(31 + static_cast<std::uint32_t>(mode));
    for (const InstructionSet set : SupportedInstructionSets()) {
        ChooseInstructionSet(set);
        // Divisors below 1 enlarge and those above 1 shrink, with 1 itself as the border case.
        for (const float divisor : {0.125f, 0.3f, 0.77f, 1.0f, 1.6f, 2.59374f, 3.0f, 7.5f}) {
            for (const unsigned bpp : {1u, 8u, 16u, 24u, 32u}) {
                const auto [width, height, scaledWidth, scaledHeight, canvasWidth, canvasHeight] =
                    RandomGeometry(random, divisor);
                const std::uint32_t depth = CanvasDepth(bpp);
                const BitmapHandle picture = MakeRandomPicture(width, height, bpp, random());
                // The target pointers stay null here, since Draw fills them in for each canvas it
                // allocates.
                const ScaleRequest request =
                    FrameRequest(picture.get(), scaledWidth, scaledHeight, canvasWidth,
                                 canvasHeight, nullptr, nullptr);
                const Drawn whole = Draw(mode, divisor, request, depth, 0);
                // The last two counts give one band to each row and five bands more than there are
                // rows, so bands without any row must do no harm. A low canvas can reach that with
                // 2, 3 or 7 as well.
                for (const unsigned bands : {2u, 3u, 7u, canvasHeight, canvasHeight + 5}) {
                    std::ostringstream where;
                    where << (set == InstructionSet::kPlain ? "plain" : "vector") << ", " << bpp
                          << " bits, " << width << "x" << height << " at divisor " << divisor
                          << " into " << canvasWidth << "x" << canvasHeight << ", " << bands
                          << " bands";
                    SCOPED_TRACE(where.str());
                    const Drawn banded = Draw(mode, divisor, request, depth, bands);
                    // Some modes refuse some depths, so the test asks for the same result and not
                    // for success.
                    ASSERT_EQ(banded.result, whole.result);
                    ASSERT_TRUE(banded.target.GuardsIntact());
                    ASSERT_EQ(banded.target.Bytes(), whole.target.Bytes());
                }
            }
        }
    }
}

// The whole draw of a picture with transparency: the mode's scaler, then the checkerboard.
Drawn DrawWithAlpha(RescaleMode mode, float divisor, ScaleRequest request, const FrameAlpha& alpha,
                    unsigned bands) {
    // The colour picture is drawn at 24 bits, which needs no palette, so the request carries none.
    constexpr std::uint32_t kDepth = 24;
    Drawn drawn;
    drawn.target = GuardedTarget(
        std::size_t{RowStride(request.canvasWidth, kDepth)} * request.canvasHeight, kFill);
    request.targetBits = drawn.target.data();
    request.targetPalette = nullptr;
    // The checkerboard step needs the scaled colours already in the target, and it is skipped when
    // the scaler fails. Either failure gives 0, as a single result to hold against the banded
    // draw.
    drawn.result = bands == 0
                       ? (ScaleInMode(mode, divisor, request) &&
                                  CompositeOverCheckerboard(mode, divisor, request, alpha.plane,
                                                            alpha.left, alpha.top)
                              ? 1
                              : 0)
                       : ScaleInBands(mode, divisor, request, bands, alpha);
    return drawn;
}

TEST_P(FrameBands, WithTransparencyHoldTheBytesOfOneWholeDrawOverTheCheckerboard) {
    const auto mode = static_cast<RescaleMode>(GetParam());
    std::mt19937 random(57 + static_cast<std::uint32_t>(mode));
    for (const InstructionSet set : SupportedInstructionSets()) {
        ChooseInstructionSet(set);
        for (const float divisor : {0.3f, 1.0f, 2.59374f, 7.5f}) {
            const auto [width, height, scaledWidth, scaledHeight, canvasWidth, canvasHeight] =
                RandomGeometry(random, divisor);
            const BitmapHandle picture = MakeRandomPicture(width, height, 32, random());
            std::optional<DisplayForm> form = MakeDisplayForm(picture.get());
            // Without an alpha plane the draws would say nothing about compositing, so the test
            // stops here.
            ASSERT_TRUE(form && form->Alpha());
            ScaleRequest request = FrameRequest(form->Colour(), scaledWidth, scaledHeight,
                                                canvasWidth, canvasHeight, nullptr, nullptr);
            // A window that starts where the view was scrolled to, not in the middle.
            request.frameLeft = static_cast<std::uint32_t>(random() % (scaledWidth + 1));
            // The start may equal the scaled size, in which case the window begins just past the
            // picture's last row or column.
            request.frameTop = static_cast<std::uint32_t>(random() % (scaledHeight + 1));
            // Offsets of 0 to 19 shift the squares against the canvas. A band that counted its
            // rows from its own top would put its squares in the wrong place.
            const FrameAlpha alpha{form->Alpha(), static_cast<int>(random() % 20),
                                   static_cast<int>(random() % 20)};
            const Drawn whole = DrawWithAlpha(mode, divisor, request, alpha, 0);
            for (const unsigned bands : {2u, 3u, 7u, canvasHeight, canvasHeight + 5}) {
                std::ostringstream where;
                where << InstructionSetName(set) << ", " << width << "x" << height << " at divisor "
                      << divisor << " into " << canvasWidth << "x" << canvasHeight << " from "
                      << *request.frameLeft << "," << *request.frameTop << ", " << bands
                      << " bands";
                SCOPED_TRACE(where.str());
                const Drawn banded = DrawWithAlpha(mode, divisor, request, alpha, bands);
                ASSERT_EQ(banded.result, whole.result);
                ASSERT_TRUE(banded.target.GuardsIntact());
                ASSERT_EQ(banded.target.Bytes(), whole.target.Bytes());
            }
        }
    }
}

// Range leaves out its upper bound, so the cases run from Mode1 to Mode9.
INSTANTIATE_TEST_SUITE_P(EveryMode, FrameBands, testing::Range(1, 10),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Mode" + std::to_string(info.param);
                         });

TEST(FrameBandCount, CutsAFrameForEveryThreadOfItsModeButDrawsARefusedPictureOnce) {
    SetBandThreads(4);
    const BitmapHandle colour = MakeRandomPicture(64, 64, 24, 1);
    const BitmapHandle sixteen = MakeRandomPicture(64, 64, 16, 2);
    // The three requests differ in canvas or depth but not in picture size. With four threads the
    // 1080 rows are cut into 8 bands, two for each thread, while 40 rows are drawn in one.
    const ScaleRequest tall = FrameRequest(colour.get(), 64, 64, 1920, 1080, nullptr, nullptr);
    const ScaleRequest low = FrameRequest(colour.get(), 64, 64, 1920, 40, nullptr, nullptr);
    EXPECT_EQ(FrameBandCount(RescaleMode::kAreaLinear, tall), 8u);
    EXPECT_EQ(FrameBandCount(RescaleMode::kAreaLinear, low), 1u);
    // Bilinear refuses 16-bit pictures, and a single band makes that refusal happen once. Nearest
    // takes the same picture and gets its 8 bands.
    EXPECT_EQ(FrameBandCount(RescaleMode::kBilinear,
                             FrameRequest(sixteen.get(), 64, 64, 1920, 1080, nullptr, nullptr)),
              1u);
    EXPECT_EQ(FrameBandCount(RescaleMode::kNearest,
                             FrameRequest(sixteen.get(), 64, 64, 1920, 1080, nullptr, nullptr)),
              8u);
    // Past four threads only the modes that average every pixel of the picture take more.
    SetBandThreads(8);
    // Eight threads give the averaging modes 16 bands, while Nearest and No filter stay at the 8
    // they have with four.
    EXPECT_EQ(FrameBandCount(RescaleMode::kAreaLinear, tall), 16u);
    EXPECT_EQ(FrameBandCount(RescaleMode::kNearest, tall), 8u);
    EXPECT_EQ(FrameBandCount(RescaleMode::kNoFilter, tall), 8u);
    EXPECT_EQ(FrameBandCount(RescaleMode::kBox, tall), 16u);
    EXPECT_EQ(FrameBandCount(RescaleMode::kLowpass, tall), 16u);
    SetBandThreads(1);
    // A single thread gets one band and not two, since there is nobody to share the work with.
    EXPECT_EQ(FrameBandCount(RescaleMode::kAreaLinear, tall), 1u);
    // This test has no fixture to restore the thread count. The checks above are all EXPECT, so a
    // failed one still lets the run reach this line.
    SetBandThreads(0);
}

}  // namespace
