// Pictures with transparency are shown over a checkerboard fixed on the screen, composited
// with the alpha that each mode computes for each screen pixel.
#include "display/Checkerboard.h"
#include "loading/DisplayForm.h"
#include "platform/thread/MessageBox.h"
#include "support/ScreenCopy.h"
#include "support/TestPictures.h"
#include "tools/RenderSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr BYTE kBackground = 0xA0;

// A 32-bit picture, straight alpha, each pixel from `pixel(x, yFromTop)`.
template <typename Pixel>
BitmapHandle Rgba(unsigned width, unsigned height, Pixel pixel) {
    BitmapHandle picture(FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 32));
    for (unsigned y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(picture.get(), static_cast<int>(height - 1 - y));
        for (unsigned x = 0; x < width; ++x) {
            const RGBQUAD value = pixel(x, y);
            std::memcpy(row + 4 * x, &value, 4);
        }
    }
    return picture;
}

RenderOptions View(int width, int height, int mode, int zoomSteps = 0) {
    RenderOptions options;
    options.viewWidth = width;
    options.viewHeight = height;
    options.scrollBar = 7;
    options.mode = static_cast<RescaleMode>(mode);
    options.zoomSteps = zoomSteps;
    return options;
}

class Checkerboard : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        SetMessageBoxPresenter([](const std::string&, UINT) { return IDOK; });
    }
};

// A red disc on transparent black, shrunk three times: where a mode averages, its edge pixels
// mix red with the squares' grey, never with the black hidden under the transparent pixels.
TEST_P(Checkerboard, AShrunkDiscOnTransparentBlackHasNoDarkRing) {
    const BitmapHandle disc = Rgba(300, 300, [](unsigned x, unsigned y) {
        const int dx = static_cast<int>(x) - 150;
        const int dy = static_cast<int>(y) - 150;
        return dx * dx + dy * dy < 120 * 120 ? RGBQUAD{0, 0, 255, 255} : RGBQUAD{0, 0, 0, 0};
    });
    std::optional<DisplayForm> form = MakeDisplayForm(disc.get());
    ASSERT_TRUE(form && form->Alpha());
    CRenderSession session(form->Colour(), View(100, 100, GetParam()), form->Alpha());
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    ASSERT_FLOAT_EQ(session.Worker().State().zoomDivisor, 3.0f);
    const Screen screen = ReadScreen(session.View());
    int edges = 0;
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const BYTE* p = screen.Pixel(x, y);
            const int blue = p[0], green = p[1], red = p[2];
            if (red == kBackground && green == kBackground && blue == kBackground) {
                continue;
            }
            ASSERT_EQ(green, blue) << "at " << x << "," << y << ": the squares are neutral";
            ASSERT_GE(red, kCheckerDark) << "a dark fringe at " << x << "," << y;
            ASSERT_LE(green, kCheckerLight) << "a light fringe at " << x << "," << y;
            edges += red != 255 && red != green;
        }
    }
    const BYTE* centre = screen.Pixel(50, 50);
    EXPECT_EQ(std::vector<int>(centre, centre + 3), (std::vector<int>{0, 0, 255}));
    const BYTE* corner = screen.Pixel(1, 1);
    EXPECT_EQ(std::vector<int>(corner, corner + 3), std::vector<int>(3, CheckerAt(1, 1)));
    // Nearest, Linear and No filter sample a shrunk picture rather than average it.
    const int mode = GetParam();
    if (mode != 3 && mode != 5 && mode != 6) {
        EXPECT_GT(edges, 0) << "the mode averages, so the edge has partly covered pixels";
    }
}

// A transparent picture enlarged past the view: every screen pixel shows the square of its
// logical point, whether a frame, a scroll's strips or a repaint through the regions drew it.
TEST_P(Checkerboard, TheSquaresAreFixedOnTheScreenAndScrollWithIt) {
    const BitmapHandle clear = Rgba(40, 30, [](unsigned x, unsigned y) {
        return x == 39 && y == 29 ? RGBQUAD{9, 9, 9, 255} : RGBQUAD{50, 60, 70, 0};
    });
    std::optional<DisplayForm> form = MakeDisplayForm(clear.get());
    ASSERT_TRUE(form && form->Alpha());
    CRenderSession session(form->Colour(), View(64, 48, GetParam(), -12), form->Alpha());
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.RenderFrames());
    const auto check = [&](const char* after) {
        const CPoint at = session.View().ScrollPosition();
        const Screen screen = ReadScreen(session.View());
        // The opaque pixel lies in the bottom-right corner, out of the part checked.
        for (int y = 0; y < screen.height / 2; ++y) {
            for (int x = 0; x < screen.width / 2; ++x) {
                const BYTE grey = CheckerAt(x + at.x, y + at.y);
                const BYTE* p = screen.Pixel(x, y);
                ASSERT_EQ(std::vector<int>(p, p + 3), std::vector<int>(3, grey))
                    << after << ": screen pixel " << x << "," << y << ", view scrolled to " << at.x
                    << "," << at.y;
            }
        }
    };
    check("the frame");
    session.Scroll(3, 5);
    session.Scroll(17, 2);
    check("the scrolls");
    session.Redraw();
    check("the repaint");
}

INSTANTIATE_TEST_SUITE_P(EveryMode, Checkerboard, testing::Range(1, 10),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Mode" + std::to_string(info.param);
                         });

}  // namespace
