// A screen with two device pixels to a Qt pixel: the view still counts, scrolls and paints in
// device pixels, so what it draws reaches the screen pixel for pixel.
#include "PatternView.h"
#include "ShellWaits.h"

#include <QApplication>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// What the view paints into a device of its screen's density. (The offscreen platform keeps
// its window contents at one pixel a Qt pixel, so the screen itself cannot be read back.)
QImage PaintedImage(CScrollView& view) {
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class HighDensity : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(view.DevicePixelRatio(), 2.0);
        view.resize(200, 150);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.SetScrollSizes(MM_TEXT, CSize(2000, 1500));
        QTest::qWait(20);
        view.clips.clear();
        view.origins.clear();
    }
    PatternView view;
};

TEST_F(HighDensity, MeasuresTheClientAreaInDevicePixels) {
    const CRect client = view.ClientRect();
    EXPECT_EQ(client.Width(), 2 * view.viewport()->width());
    EXPECT_EQ(client.Height(), 2 * view.viewport()->height());
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 1500 - client.Height());
}

TEST_F(HighDensity, PaintsPixelForPixel) {
    const QImage screen = PaintedImage(view);
    const CRect client = view.ClientRect();
    EXPECT_EQ(screen.width(), client.Width());
    EXPECT_TRUE(ShowsPatternFrom(screen, CPoint(0, 0)));
}

TEST_F(HighDensity, ScrollsByDevicePixels) {
    view.verticalScrollBar()->setValue(30);
    ASSERT_TRUE(WaitUntil([this] { return !view.clips.empty(); }));
    QTest::qWait(20);
    const CRect client = view.ClientRect();
    ASSERT_EQ(view.clips.size(), 1u);
    EXPECT_EQ(view.clips[0], CRect(0, client.Height(), client.Width(), client.Height() + 30));
    EXPECT_TRUE(ShowsPatternFrom(PaintedImage(view), CPoint(0, 30)));

    // An odd number of device pixels is no whole Qt pixel: the view paints all of itself.
    view.clips.clear();
    view.verticalScrollBar()->setValue(31);
    ASSERT_TRUE(WaitUntil([this] { return !view.clips.empty(); }));
    EXPECT_EQ(view.clips[0], CRect(0, 31, client.Width(), client.Height() + 31));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
