// Scrolling is seamless in every rescale mode: the strips that scrolls expose join what was
// already on the screen. Three properties, each over every mode and depth, at fractional
// zooms, at the fit and near the scroll limit, with odd and even differences between the
// scaled picture and the canvas:
//   - a path of scrolls that returns to the start shows the first frame byte for byte;
//   - a path that ends at (x, y) shows what a repaint of the whole view at (x, y) shows;
//   - that repaint is the same window cut from one render of the whole scaled picture.
#include "display/Canvas.h"
#include "display/RescaleModes.h"
#include "platform/gdi/Bitmap.h"
#include "platform/thread/MessageBox.h"
#include "support/ScreenCopy.h"
#include "support/TestPictures.h"
#include "tools/RenderSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The first differing pixel and the 5 x 5 neighbourhood of both pictures around it.
std::string Difference(const Screen& actual, const Screen& expected, int originX = 0,
                       int originY = 0) {
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const BYTE* a = actual.Pixel(x, y);
            const BYTE* e = expected.Pixel(x + originX, y + originY);
            if (std::equal(a, a + 3, e)) {
                continue;
            }
            std::ostringstream text;
            text << "first difference at screen pixel " << x << "," << y
                 << " (blue green red); actual | expected:\n";
            for (int v = std::max(0, y - 2); v <= std::min(actual.height - 1, y + 2); ++v) {
                for (const bool isActual : {true, false}) {
                    for (int u = std::max(0, x - 2); u <= std::min(actual.width - 1, x + 2); ++u) {
                        const BYTE* p = isActual ? actual.Pixel(u, v)
                                                 : expected.Pixel(u + originX, v + originY);
                        text << ' ' << int{p[0]} << '/' << int{p[1]} << '/' << int{p[2]};
                    }
                    text << (isActual ? "  |" : "\n");
                }
            }
            return text.str();
        }
    }
    return {};
}

struct ScrollCase {
    int mode;
    unsigned bpp;
    unsigned width;
    unsigned height;
    int viewWidth;
    int viewHeight;
    int zoomSteps;
};

std::string Describe(const ScrollCase& c) {
    std::ostringstream text;
    text << "mode " << c.mode << ", " << c.bpp << " bits, " << c.width << "x" << c.height
         << " in a view " << c.viewWidth << "x" << c.viewHeight << ", " << c.zoomSteps
         << " wheel steps";
    return text.str();
}

RenderOptions OptionsOf(const ScrollCase& c) {
    RenderOptions options;
    options.viewWidth = c.viewWidth;
    options.viewHeight = c.viewHeight;
    options.scrollBar = 7;
    options.mode = static_cast<RescaleMode>(c.mode);
    options.zoomSteps = c.zoomSteps;
    return options;
}

// The whole scaled picture as the frame's scaler draws it, converted as the screen shows it:
// as wide (tall) as the scaled picture where it is wider (taller) than the canvas, and the
// canvas's size where it fits, so a fitting picture is centred as in the canvas.
Screen WholeScaledPicture(FIBITMAP* picture, const DisplayState& state) {
    const bool horizontal = state.scaledWidth > state.canvasWidth;
    const bool vertical = state.scaledHeight > state.canvasHeight;
    const std::uint32_t width = horizontal ? state.scaledWidth : state.canvasWidth;
    const std::uint32_t height = vertical ? state.scaledHeight : state.canvasHeight;
    CDC canvasDC;
    canvasDC.CreateCompatibleDC(nullptr);
    Canvas canvas;
    EXPECT_TRUE(canvas.Build(picture, width, height, canvasDC));
    EXPECT_EQ(ScaleInMode(state.rescaleMode, state.zoomDivisor,
                          FrameRequest(picture, state.scaledWidth, state.scaledHeight, width,
                                       height, canvas.bits, canvas.palette)),
              1);

    void* bits = nullptr;
    CBitmap rgb;
    rgb.Attach(CreateTrueColourSection(static_cast<int>(width), static_cast<int>(height), &bits));
    CDC rgbDC;
    rgbDC.CreateCompatibleDC(nullptr);
    HGDIOBJ previous = rgbDC.SelectObject(&rgb);
    rgbDC.BitBlt(0, 0, static_cast<int>(width), static_cast<int>(height), &canvasDC, 0, 0, SRCCOPY);

    Screen whole;
    whole.width = static_cast<int>(width);
    whole.height = static_cast<int>(height);
    const std::size_t stride = (width * 3 + 3) & ~3u;
    for (std::uint32_t y = 0; y < height; ++y) {
        const BYTE* row = static_cast<const BYTE*>(bits) + (height - 1 - y) * stride;
        whole.bytes.insert(whole.bytes.end(), row, row + width * 3);
    }
    rgbDC.SelectObject(previous);
    canvas.ReleaseBitmap(canvasDC);
    return whole;
}

class ScrollPath : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        // The filtered modes refuse some depths with a box, which is not what is tested here.
        SetMessageBoxPresenter([](const std::string&, UINT) { return IDOK; });
    }
};

constexpr std::uint32_t kSeed = 20261222;
// The whole scaled picture is rendered only up to this many pixels.
constexpr std::uint64_t kMostWholePixels = 4'000'000;

TEST_P(ScrollPath, IsSeamlessInTheMode) {
    const int mode = GetParam();
    std::mt19937 random(kSeed + static_cast<std::uint32_t>(mode));
    std::vector<ScrollCase> cases;
    for (const unsigned bpp : {1u, 4u, 8u, 16u, 24u, 32u}) {
        for (const int steps : {0, -3, -10, 2}) {
            for (int n = 0; n < 2; ++n) {
                cases.push_back({mode, bpp, 20 + static_cast<unsigned>(random() % 300),
                                 20 + static_cast<unsigned>(random() % 300),
                                 40 + static_cast<int>(random() % 80),
                                 30 + static_cast<int>(random() % 80), steps});
            }
        }
        // Near the scroll limit: scaled more than 32767 pixels wide.
        cases.push_back({mode, bpp, 300, 12, 97, 61, -52});
    }
    int scrolled = 0;
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(Describe(c));
        const BitmapHandle picture = MakeRandomPicture(c.width, c.height, c.bpp, random());
        CRenderSession session(picture.get(), OptionsOf(c));
        ASSERT_TRUE(session.Start());
        if (!session.RenderFrames()) {
            continue;  // the mode does not draw this depth
        }
        CHeadlessView& view = session.View();
        const CPoint start = view.ScrollPosition();
        const CRect client(view.ClientRect());
        const int mostX = std::max(0, static_cast<int>(view.TotalSize().cx) - client.Width());
        const int mostY = std::max(0, static_cast<int>(view.TotalSize().cy) - client.Height());
        if (mostX == 0 && mostY == 0) {
            continue;
        }
        ++scrolled;
        const Screen frame = ReadScreen(view);
        auto somewhere = [&] {
            return CPoint(static_cast<int>(random() % (mostX + 1)),
                          static_cast<int>(random() % (mostY + 1)));
        };
        // Short moves expose strips; long ones repaint the whole view.
        auto near = [&](CPoint from) {
            const int dx = static_cast<int>(random() % 41) - 20;
            const int dy = static_cast<int>(random() % 41) - 20;
            return CPoint(std::clamp(static_cast<int>(from.x) + dx, 0, mostX),
                          std::clamp(static_cast<int>(from.y) + dy, 0, mostY));
        };

        CPoint at = start;
        for (int k = 0; k < 6; ++k) {
            at = k % 3 == 2 ? somewhere() : near(at);
            session.Scroll(at.x, at.y);
        }
        session.Scroll(start.x, start.y);
        ASSERT_EQ(Difference(ReadScreen(view), frame), "") << "back at the start";

        for (int k = 0; k < 6; ++k) {
            at = k % 3 == 1 ? somewhere() : near(at);
            session.Scroll(at.x, at.y);
        }
        const Screen afterPath = ReadScreen(view);
        session.Redraw();
        const Screen redrawn = ReadScreen(view);
        ASSERT_EQ(Difference(afterPath, redrawn), "")
            << "after the path, at " << at.x << "," << at.y;

        const DisplayState state = session.Worker().State();
        const bool horizontal = state.scaledWidth > state.canvasWidth;
        const bool vertical = state.scaledHeight > state.canvasHeight;
        const std::uint64_t wholePixels =
            std::uint64_t{horizontal ? state.scaledWidth : state.canvasWidth} *
            (vertical ? state.scaledHeight : state.canvasHeight);
        if (wholePixels <= kMostWholePixels) {
            const Screen whole = WholeScaledPicture(picture.get(), state);
            ASSERT_EQ(Difference(redrawn, whole, horizontal ? at.x : 0, vertical ? at.y : 0), "")
                << "against the whole scaled picture, at " << at.x << "," << at.y;
        }
    }
    EXPECT_GT(scrolled, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ScrollPath, testing::Range(1, 10),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Mode" + std::to_string(info.param);
                         });

}  // namespace
