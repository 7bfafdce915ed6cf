#include "platform/ui/PaintDC.h"

#include "platform/gdi/Brush.h"
#include "support/DibFixture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage Screen(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFF000000);
    return image;
}

TEST(PaintDC, CopiesAPaletteBitmapToTheScreenInItsColoursAtTheViewportOrigin) {
    DibDC source(DibInfo(2, 2, 8).Colours(
        {Quad(255, 0, 0), Quad(0, 255, 0), Quad(0, 0, 255), Quad(10, 20, 30)}));
    source.SetBytes({0, 1, 0, 0, 2, 3});  // bottom row 0 1, top row 2 3 (rows padded to 4)
    QImage screen = Screen(4, 3);
    {
        QPainter painter(&screen);
        CPaintDC dc(painter, CRect(0, 0, 4, 3));
        dc.SetViewportOrg(-5, -7);
        ASSERT_TRUE(dc.BitBlt(6, 8, 2, 2, &source.dc, 0, 0, SRCCOPY));
    }
    EXPECT_EQ(screen.pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(screen.pixel(2, 1), 0xFF0A141Eu);
    EXPECT_EQ(screen.pixel(1, 2), 0xFFFF0000u);
    EXPECT_EQ(screen.pixel(2, 2), 0xFF00FF00u);
    EXPECT_EQ(screen.pixel(0, 0), 0xFF000000u);
}

TEST(PaintDC, ShowsTheBackgroundGreyWhereTheSourceHasNoPixel) {
    DibDC source(DibInfo(1, 1, 24));
    source.SetBytes({0x10, 0x20, 0x30});
    QImage screen = Screen(3, 1);
    {
        QPainter painter(&screen);
        CPaintDC dc(painter, CRect(0, 0, 3, 1));
        ASSERT_TRUE(dc.BitBlt(0, 0, 3, 1, &source.dc, 0, 0, SRCCOPY));
    }
    EXPECT_EQ(screen.pixel(0, 0), 0xFF302010u);
    EXPECT_EQ(screen.pixel(1, 0), 0xFFA0A0A0u);
    EXPECT_EQ(screen.pixel(2, 0), 0xFFA0A0A0u);
}

TEST(PaintDC, FillsWithTheSelectedBrushAndClipsToTheExposedPartInLogicalCoordinates) {
    QImage screen = Screen(4, 4);
    QPainter painter(&screen);
    CPaintDC dc(painter, CRect(1, 2, 4, 4));
    dc.SetViewportOrg(-10, -20);
    CRect clip;
    EXPECT_EQ(dc.GetClipBox(&clip), SIMPLEREGION);
    EXPECT_EQ(clip, CRect(11, 22, 14, 24));

    CBrush brush;
    brush.CreateSolidBrush(RGB(1, 2, 3));
    const HGDIOBJ previous = dc.SelectObject(&brush);
    EXPECT_TRUE(dc.PatBlt(clip.left, clip.top, clip.Width(), clip.Height(), PATCOPY));
    dc.SelectObject(previous);
    painter.end();
    EXPECT_EQ(screen.pixel(1, 2), 0xFF010203u);
    EXPECT_EQ(screen.pixel(3, 3), 0xFF010203u);
    EXPECT_EQ(screen.pixel(0, 2), 0xFF000000u);
    EXPECT_EQ(screen.pixel(1, 1), 0xFF000000u);
}

}  // namespace
