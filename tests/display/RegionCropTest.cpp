// Every mode's scaler renders a region as the same crop of the whole scaled picture, at whole
// and fractional zooms, so the region render can draw the strips that scrolling exposes in the
// view's own mode.
#include "display/RescaleModes.h"
#include "pixels/PixelLayout.h"
#include "platform/thread/MessageBox.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace {

constexpr BYTE kFill = 0xA0;

// Rounds to the nearest whole pixel: 8 / 3 + 0.5 = 3.17 gives 3. That is the smallest size the
// first test can reach, so half of it is still at least 1.
std::uint32_t Scaled(unsigned size, float divisor) {
    return static_cast<std::uint32_t>(static_cast<float>(size) / divisor + 0.5f);
}

struct Rendered {
    int result = 0;
    GuardedTarget target{0, kFill};
};

// Takes the request by value because it fills in the target and palette pointers, which the
// callers leave null. The palette lives only until the return, so the pointer to it must not
// outlive this call; the pixels go back to the caller in the guarded target.
Rendered RenderInMode(int mode, float divisor, ScaleRequest request, std::uint32_t depth) {
    Rendered rendered;
    // Sized for exactly the rows the request asks for, each padded to its stride, so that writing
    // past them reaches the guards.
    rendered.target = GuardedTarget(
        std::size_t{RowStride(request.TargetWidth(), depth)} * request.TargetHeight(), kFill);
    auto palette = GreyRamp();
    request.targetBits = rendered.target.data();
    request.targetPalette = palette.data();
    rendered.result = ScaleInMode(static_cast<RescaleMode>(mode), divisor, request);
    return rendered;
}

class RegionCrop : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        // A mode may refuse a depth with a message box; answering it here keeps the run from
        // waiting for a user.
        SetMessageBoxPresenter([](const std::string&, UINT) { return IDOK; });
    }
};

TEST_P(RegionCrop, IsTheSameCropOfTheWholeScaledPicture) {
    const int mode = GetParam();
    // A fixed seed for each mode makes failures repeatable. Adding, removing or reordering a draw
    // changes every later picture and region of that mode.
    std::mt19937 random(7 + static_cast<std::uint32_t>(mode));
    for (const float divisor : {0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 0.38554f, 0.77f, 1.3f, 2.59374f}) {
        for (const unsigned bpp : {1u, 8u, 24u, 32u}) {
            const unsigned width = 8 + random() % 60, height = 8 + random() % 60;
            const std::uint32_t scaledWidth = Scaled(width, divisor);
            const std::uint32_t scaledHeight = Scaled(height, divisor);
            const std::uint32_t depth = CanvasDepth(bpp);
            const BitmapHandle picture = MakeRandomPicture(width, height, bpp, random());
            // The reference: with the canvas as large as the scaled picture, nothing is cut off or
            // centred.
            const Rendered whole =
                RenderInMode(mode, divisor,
                             FrameRequest(picture.get(), scaledWidth, scaledHeight, scaledWidth,
                                          scaledHeight, nullptr, nullptr),
                             depth);
            // The canvas is half the scaled size here, while the region may be larger than that or
            // lie anywhere in the scaled picture.
            ScaleRequest region = FrameRequest(picture.get(), scaledWidth, scaledHeight,
                                               scaledWidth / 2, scaledHeight / 2, nullptr, nullptr);
            region.region = 1;
            region.regionWidth = 1 + random() % scaledWidth;
            region.regionHeight = 1 + random() % scaledHeight;
            // The + 1 lets the region touch the far edge and keeps the modulus above zero when the
            // region is as wide as the picture.
            region.regionLeft = random() % (scaledWidth - region.regionWidth + 1);
            region.regionTop = random() % (scaledHeight - region.regionHeight + 1);
            std::ostringstream where;
            where << bpp << " bits, " << width << "x" << height << " at divisor " << divisor
                  << ", region " << region.regionWidth << "x" << region.regionHeight << " at "
                  << region.regionLeft << "," << region.regionTop;
            SCOPED_TRACE(where.str());
            const Rendered part = RenderInMode(mode, divisor, region, depth);
            // A mode that refuses the depth must refuse it for the region too; then there are no
            // pixels to compare.
            ASSERT_EQ(part.result, whole.result);
            ASSERT_TRUE(part.target.GuardsIntact());
            if (!whole.result) {
                continue;
            }
            const std::size_t pixelBytes = depth / 8;
            const std::uint32_t stride = RowStride(region.regionWidth, depth);
            const std::uint32_t wholeStride = RowStride(scaledWidth, depth);
            // Rows are stored bottom up, so this counts the rows of the whole picture below the
            // region. With 100 rows and a region 20 high at top 30, it is 50: row 0 of the region
            // matches row 50 of the whole.
            const std::uint32_t bottom = scaledHeight - region.regionTop - region.regionHeight;
            for (std::uint32_t i = 0; i < region.regionHeight; ++i) {
                const BYTE* got = part.target.data() + std::size_t{i} * stride;
                const BYTE* want = whole.target.data() + std::size_t{bottom + i} * wholeStride +
                                   region.regionLeft * pixelBytes;
                // Stops at the last pixel of the row, leaving out the stride padding, which is no
                // part of the picture.
                for (std::size_t b = 0; b < region.regionWidth * pixelBytes; ++b) {
                    ASSERT_EQ(int{got[b]}, int{want[b]})
                        << "row " << i << " from the bottom, pixel " << b / pixelBytes;
                }
            }
        }
    }
}

// A frame whose window starts where the view was scrolled to, not in the middle, shows the same
// crop: the canvas after a wheel step around the cursor joins the strips that scrolling exposes.
TEST_P(RegionCrop, AFrameWindowAtAnyStartIsTheSameCrop) {
    const int mode = GetParam();
    std::mt19937 random(11 + static_cast<std::uint32_t>(mode));
    // Pictures are at least 16 pixels a side, so even 16 / 2.59374 gives 6: the canvas is 3 and
    // the modulus for the start is 3, never zero.
    for (const float divisor : {0.25f, 0.77f, 1.0f, 1.3f, 2.59374f}) {
        for (const unsigned bpp : {8u, 24u, 32u}) {
            const unsigned width = 16 + random() % 60, height = 16 + random() % 60;
            const std::uint32_t scaledWidth = Scaled(width, divisor);
            const std::uint32_t scaledHeight = Scaled(height, divisor);
            const std::uint32_t depth = CanvasDepth(bpp);
            const BitmapHandle picture = MakeRandomPicture(width, height, bpp, random());
            const Rendered whole =
                RenderInMode(mode, divisor,
                             FrameRequest(picture.get(), scaledWidth, scaledHeight, scaledWidth,
                                          scaledHeight, nullptr, nullptr),
                             depth);
            const std::uint32_t canvasWidth = scaledWidth / 2, canvasHeight = scaledHeight / 2;
            ScaleRequest frame = FrameRequest(picture.get(), scaledWidth, scaledHeight, canvasWidth,
                                              canvasHeight, nullptr, nullptr);
            const std::uint32_t left = random() % (scaledWidth - canvasWidth);
            const std::uint32_t top = random() % (scaledHeight - canvasHeight);
            // Set after the request is built, replacing the start it came with. The region fields
            // are left alone, so this exercises the frame path rather than the region path.
            frame.frameLeft = left;
            frame.frameTop = top;
            SCOPED_TRACE(testing::Message()
                         << bpp << " bits at divisor " << divisor << ", window " << canvasWidth
                         << "x" << canvasHeight << " at " << left << "," << top);
            const Rendered part = RenderInMode(mode, divisor, frame, depth);
            ASSERT_EQ(part.result, whole.result);
            ASSERT_TRUE(part.target.GuardsIntact());
            if (!whole.result) {
                continue;
            }
            const std::size_t pixelBytes = depth / 8;
            const std::uint32_t stride = RowStride(canvasWidth, depth);
            const std::uint32_t wholeStride = RowStride(scaledWidth, depth);
            // The same bottom-up offset as for a region, with the canvas height in place of the
            // region's.
            const std::uint32_t bottom = scaledHeight - top - canvasHeight;
            for (std::uint32_t i = 0; i < canvasHeight; ++i) {
                const BYTE* got = part.target.data() + std::size_t{i} * stride;
                const BYTE* want =
                    whole.target.data() + std::size_t{bottom + i} * wholeStride + left * pixelBytes;
                ASSERT_TRUE(std::equal(got, got + canvasWidth * pixelBytes, want))
                    << "row " << i << " from the bottom";
            }
        }
    }
}

// The end of the range is excluded, so the modes run from 1 to 9.
INSTANTIATE_TEST_SUITE_P(EveryMode, RegionCrop, testing::Range(1, 10),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Mode" + std::to_string(info.param);
                         });

}  // namespace
