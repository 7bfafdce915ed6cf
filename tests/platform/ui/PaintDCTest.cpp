/*
 * Draws through CPaintDC onto in-memory images and compares the resulting pixels, covering copies,
 * fills, clipping and painter transforms. Small cases use colours worked out by hand; the larger
 * ones compare with a picture drawn by Qt or assembled pixel by pixel. Sources are bottom-up DIBs
 * with blue first, while the images are read top-down as 0xFFRRGGBB.
 */
#include "platform/ui/PaintDC.h"

#include "platform/gdi/Brush.h"
#include "support/DibFixture.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace {

// Starts opaque black, so pixels that were not drawn can be told apart.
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
        // The inner block ends the DC and then the painter before the image is read.
        QPainter painter(&screen);
        CPaintDC dc(painter, CRect(0, 0, 4, 3));
        // The origin is added to logical coordinates: (6, 8) lands at 6 - 5 = 1 and 8 - 7 = 1.
        dc.SetViewportOrg(-5, -7);
        ASSERT_TRUE(dc.BitBlt(6, 8, 2, 2, &source.dc, 0, 0, SRCCOPY));
    }
    EXPECT_EQ(screen.pixel(1, 1), 0xFF0000FFu);
    // The top row holds indexes 2 and 3, and entry 3 is (10, 20, 30), or 0A141E in hex.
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
    // Only column 0 has a source pixel; the others get the grey 160, which is A0 in hex.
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
    // The exposed part in logical terms is the device rectangle minus the origin: 1 + 10 = 11, 2 +
    // 20 = 22, 4 + 10 = 14 and 4 + 20 = 24.
    EXPECT_EQ(clip, CRect(11, 22, 14, 24));

    CBrush brush;
    brush.CreateSolidBrush(RGB(1, 2, 3));
    const HGDIOBJ previous = dc.SelectObject(&brush);
    EXPECT_TRUE(dc.PatBlt(clip.left, clip.top, clip.Width(), clip.Height(), PATCOPY));
    // The earlier brush goes back in before the local one is destroyed.
    dc.SelectObject(previous);
    painter.end();
    EXPECT_EQ(screen.pixel(1, 2), 0xFF010203u);
    EXPECT_EQ(screen.pixel(3, 3), 0xFF010203u);
    // This pixel and the next lie just left of and just above the exposed part, so the fill must
    // not reach them.
    EXPECT_EQ(screen.pixel(0, 2), 0xFF000000u);
    EXPECT_EQ(screen.pixel(1, 1), 0xFF000000u);
}

// A 3 x 2 picture whose every pixel differs, and what the screen shows of it.
constexpr int kSourceWidth = 3;
constexpr int kSourceHeight = 2;

void FillSource(DibDC& source) {
    // Rows padded to 12 bytes, bottom row first.
    source.SetBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19});
}

// The top row comes from the second row of bytes in FillSource: 11, 12, 13 are blue, green, red
// and make 0D0C0B.
QImage SourceOnScreen() {
    QImage image(kSourceWidth, kSourceHeight, QImage::Format_RGB32);
    image.setPixel(0, 0, 0xFF0D0C0Bu);
    image.setPixel(1, 0, 0xFF100F0Eu);
    image.setPixel(2, 0, 0xFF131211u);
    image.setPixel(0, 1, 0xFF030201u);
    image.setPixel(1, 1, 0xFF060504u);
    image.setPixel(2, 1, 0xFF090807u);
    return image;
}

// Lists colours row by row for failure messages, without the alpha byte.
std::string Pixels(const QImage& image) {
    std::ostringstream out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            out << std::hex << (image.pixel(x, y) & 0xFFFFFFu) << ' ';
        }
        out << '\n';
    }
    return out.str();
}

struct PainterCase {
    const char* name;
    QImage::Format format;
    QPoint translation;
    qreal scale;
    // Given in the painter's own coordinates, because it is set after the translation and scale.
    std::optional<QRect> clip;
};

// Whatever the painter does to its pixels, the DC's copy lands where Qt's own drawing of the
// picture would, clipped as Qt clips it.
TEST(PaintDC, CopiesWhereThePainterWouldDrawThePictureWhateverItsTransformAndClip) {
    const PainterCase cases[] = {
        {"plain", QImage::Format_RGB32, {0, 0}, 1, std::nullopt},
        {"moved", QImage::Format_RGB32, {2, 1}, 1, std::nullopt},
        {"moved out of the image", QImage::Format_RGB32, {-2, 4}, 1, std::nullopt},
        {"clipped", QImage::Format_RGB32, {1, 0}, 1, QRect(2, 1, 2, 5)},
        {"premultiplied", QImage::Format_ARGB32_Premultiplied, {0, 1}, 1, QRect(0, 0, 3, 2)},
        {"scaled", QImage::Format_RGB32, {1, 1}, 2, std::nullopt},
        {"three bytes a pixel", QImage::Format_RGB888, {1, 2}, 1, QRect(1, 1, 3, 3)},
    };
    DibDC source(DibInfo(kSourceWidth, kSourceHeight, 24));
    FillSource(source);
    for (const PainterCase& c : cases) {
        // Both runs share the same image, transform and clip, so any difference comes from the
        // drawing call alone.
        const auto paint = [&](bool throughDC) {
            QImage screen(8, 6, c.format);
            screen.fill(0xFF000000);
            QPainter painter(&screen);
            // Translating before scaling keeps the offset in image pixels: in the scaled case
            // logical 1 lands at 1 + 2 * 1 = 3.
            painter.translate(c.translation);
            painter.scale(c.scale, c.scale);
            if (c.clip) {
                painter.setClipRect(*c.clip);
            }
            if (throughDC) {
                CPaintDC dc(painter, CRect(0, 0, 8, 6));
                // Moves the copy's target (2, 0) to (1, 1), the point where the other branch draws
                // the picture.
                dc.SetViewportOrg(-1, 1);
                EXPECT_TRUE(
                    dc.BitBlt(2, 0, kSourceWidth, kSourceHeight, &source.dc, 0, 0, SRCCOPY));
            } else {
                painter.drawImage(QPoint(1, 1), SourceOnScreen());
            }
            painter.end();
            // One common format lets the comparison work on colours whatever format was painted
            // into.
            return screen.convertToFormat(QImage::Format_RGB32);
        };
        const QImage drawn = paint(true);
        const QImage expected = paint(false);
        EXPECT_EQ(drawn, expected) << c.name << "\ndrawn:\n"
                                   << Pixels(drawn) << "expected:\n"
                                   << Pixels(expected);
    }
}

// A window's paint is clipped to the part it repaints, and lands where the window sits in
// the image painted into.
class PictureWidget : public QWidget {
  public:
    explicit PictureWidget(CDC& source) : m_source(source) {
        resize(kSourceWidth, kSourceHeight);
        // Tells Qt not to fill the background first, so pixels the DC leaves out keep what the
        // image held.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        CPaintDC dc(painter, CRect(0, 0, kSourceWidth, kSourceHeight));
        // Asks for the whole picture every time; the limit to the repainted part must come from
        // the painter's clip.
        dc.BitBlt(0, 0, kSourceWidth, kSourceHeight, &m_source, 0, 0, SRCCOPY);
    }

  private:
    // Not owned: the source has to outlive the widget.
    CDC& m_source;
};

TEST(PaintDC, PaintsAWindowOnlyWhereItIsRepainted) {
    DibDC source(DibInfo(kSourceWidth, kSourceHeight, 24));
    FillSource(source);
    PictureWidget widget(source.dc);
    QImage screen(6, 4, QImage::Format_RGB32);
    screen.fill(0xFF000000);
    // Column 0 in both rows plus the single pixel (2, 1): three pixels that form no rectangle, so
    // clipping to the bounding box would paint too much.
    const QRegion repainted = QRegion(0, 0, 1, 2) + QRegion(2, 1, 1, 1);
    widget.render(&screen, QPoint(2, 1), repainted, QWidget::RenderFlags());

    QImage expected(6, 4, QImage::Format_RGB32);
    expected.fill(0xFF000000);
    const QImage picture = SourceOnScreen();
    for (const QRect& part : repainted) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            for (int x = part.left(); x <= part.right(); ++x) {
                // Shifted by the same (2, 1) at which the widget is rendered.
                expected.setPixel(x + 2, y + 1, picture.pixel(x, y));
            }
        }
    }
    EXPECT_EQ(screen, expected) << "drawn:\n"
                                << Pixels(screen) << "expected:\n"
                                << Pixels(expected);
}

}  // namespace
