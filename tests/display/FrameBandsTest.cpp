// A frame drawn in bands on the band threads holds the bytes of one draw of the whole canvas,
// in every mode, at every depth and zoom, with both instruction sets, and writes nothing
// outside the canvas.
#include "display/FrameBands.h"
#include "display/RescaleModes.h"
#include "pixels/PixelLayout.h"
#include "platform/thread/MessageBox.h"
#include "resize/InstructionSet.h"
#include "scalers/AreaKernels.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

constexpr BYTE kFill = 0xA0;

struct Drawn {
    int result = 0;
    GuardedTarget target{0, kFill};
};

Drawn Draw(int mode, float divisor, ScaleRequest request, std::uint32_t depth, unsigned bands) {
    Drawn drawn;
    drawn.target = GuardedTarget(
        std::size_t{RowStride(request.canvasWidth, depth)} * request.canvasHeight, kFill);
    auto palette = GreyRamp(mode % 2 == 0);
    request.targetBits = drawn.target.data();
    request.targetPalette = palette.data();
    drawn.result = bands == 0 ? ScaleInMode(mode, divisor, request)
                              : ScaleInBands(mode, divisor, request, bands);
    return drawn;
}

class FrameBands : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        SetMessageBoxPresenter([](const std::string&, UINT) { return IDOK; });
        SetBandThreads(4);
    }
    void TearDown() override {
        SetBandThreads(0);
        ChooseInstructionSet(std::nullopt);
        ForcePortableAreaKernels(false);
    }
};

TEST_P(FrameBands, HoldTheBytesOfOneWholeDraw) {
    const int mode = GetParam();
    std::mt19937 random(31 + static_cast<std::uint32_t>(mode));
    for (const InstructionSet set : SupportedInstructionSets()) {
        ChooseInstructionSet(set);
        ForcePortableAreaKernels(set == InstructionSet::kPlain);
        for (const float divisor : {0.125f, 0.3f, 0.77f, 1.0f, 1.6f, 2.59374f, 3.0f, 7.5f}) {
            for (const unsigned bpp : {1u, 8u, 16u, 24u, 32u}) {
                const unsigned width = 6 + random() % 150, height = 6 + random() % 150;
                const auto scaledWidth =
                    std::max<std::uint32_t>(1, static_cast<std::uint32_t>(width / divisor + 0.5f));
                const auto scaledHeight =
                    std::max<std::uint32_t>(1, static_cast<std::uint32_t>(height / divisor + 0.5f));
                // Canvases smaller than the scaled picture (a window of it) and larger (the
                // picture centred), in either direction.
                const std::uint32_t canvasWidth = 1 + random() % (scaledWidth + 40);
                const std::uint32_t canvasHeight = 1 + random() % (scaledHeight + 40);
                const std::uint32_t depth = CanvasDepth(bpp);
                const PictureHandle picture = MakeRandomPicture(width, height, bpp, random());
                const ScaleRequest request =
                    FrameRequest(picture.get(), scaledWidth, scaledHeight, canvasWidth,
                                 canvasHeight, nullptr, nullptr);
                const Drawn whole = Draw(mode, divisor, request, depth, 0);
                for (const unsigned bands : {2u, 3u, 7u, canvasHeight, canvasHeight + 5}) {
                    std::ostringstream where;
                    where << (set == InstructionSet::kPlain ? "plain" : "vector") << ", " << bpp
                          << " bits, " << width << "x" << height << " at divisor " << divisor
                          << " into " << canvasWidth << "x" << canvasHeight << ", " << bands
                          << " bands";
                    SCOPED_TRACE(where.str());
                    const Drawn banded = Draw(mode, divisor, request, depth, bands);
                    ASSERT_EQ(banded.result, whole.result);
                    ASSERT_TRUE(banded.target.GuardsIntact());
                    ASSERT_EQ(banded.target.Bytes(), whole.target.Bytes());
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, FrameBands, testing::Range(1, 10),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Mode" + std::to_string(info.param);
                         });

TEST(FrameBandCount, CutsAFrameForEveryThreadButDrawsARefusedPictureOnce) {
    SetBandThreads(4);
    const PictureHandle colour = MakeRandomPicture(64, 64, 24, 1);
    const PictureHandle sixteen = MakeRandomPicture(64, 64, 16, 2);
    const ScaleRequest tall = FrameRequest(colour.get(), 64, 64, 1920, 1080, nullptr, nullptr);
    const ScaleRequest low = FrameRequest(colour.get(), 64, 64, 1920, 40, nullptr, nullptr);
    EXPECT_EQ(FrameBandCount(1, tall), 8u);
    EXPECT_EQ(FrameBandCount(1, low), 1u);
    EXPECT_EQ(FrameBandCount(8, FrameRequest(sixteen.get(), 64, 64, 1920, 1080, nullptr, nullptr)),
              1u);
    EXPECT_EQ(FrameBandCount(3, FrameRequest(sixteen.get(), 64, 64, 1920, 1080, nullptr, nullptr)),
              8u);
    SetBandThreads(1);
    EXPECT_EQ(FrameBandCount(1, tall), 1u);
    SetBandThreads(0);
}

}  // namespace
