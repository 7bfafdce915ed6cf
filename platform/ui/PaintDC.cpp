#include "platform/ui/PaintDC.h"

#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

constexpr COLORREF kBackground = RGB(160, 160, 160);

QColor ToQColor(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// The pixels a painter on a window finally writes: the window's backing store.
struct PainterImage {
    QImage* image;
    QPoint offset;  // of a painter pixel in the image
    QRegion clip;   // in the image
};

bool HoldsScreenPixels(const QImage& image) {
    const QImage::Format format = image.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// The image that the painter's raster engine draws into, when the painter moves its pixels by
// whole pixels only, would cover them as they are, and the image keeps true-colour pixels as
// the screen does.
std::optional<PainterImage> ImageUnder(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image) {
        return std::nullopt;
    }
    auto* image = static_cast<QImage*>(engine->paintDevice());
    const QTransform transform = painter.deviceTransform();
    if (!HoldsScreenPixels(*image) || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        transform.type() > QTransform::TxTranslate ||
        transform.dx() != std::round(transform.dx()) ||
        transform.dy() != std::round(transform.dy())) {
        return std::nullopt;
    }
    const QPoint offset(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    // A window's paint is clipped to what it repaints by the engine; an empty system clip
    // clips nothing.
    QRegion clip = engine->systemClip().isEmpty() ? QRegion(image->rect()) : engine->systemClip();
    clip &= image->rect();
    if (painter.hasClipping()) {
        clip &= painter.clipRegion().translated(offset);
    }
    return PainterImage{image, offset, clip};
}

}  // namespace

CPaintDC::CPaintDC(QPainter& painter, const RECT& exposed)
    : m_painter(painter), m_exposed(exposed) {
    CreateCompatibleDC(nullptr);
}

void CPaintDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour) {
    const CPoint origin = GetViewportOrg();
    m_painter.fillRect(QRect(x + origin.x, y + origin.y, width, height), ToQColor(colour));
}

BOOL CPaintDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    if (rop != PATCOPY) {
        return FALSE;
    }
    FillSolidRect(x, y, width, height, GetBrushColor());
    return TRUE;
}

BOOL CPaintDC::BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                      DWORD rop) {
    if (rop != SRCCOPY || !source || width <= 0 || height <= 0) {
        return FALSE;
    }
    const CPoint origin = GetViewportOrg();
    const QRect target(x + origin.x, y + origin.y, width, height);
    // One conversion straight into the window's backing store: no buffer of its own to fault
    // in at the first paint, and no second copy by the painter. The painter already holds the
    // image's bytes, so they are written as they are, with no detach.
    if (const std::optional<PainterImage> under = ImageUnder(m_painter)) {
        const QRect placed = target.translated(under->offset);
        auto* bits =
            reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(under->image->constBits()));
        const auto stride = static_cast<std::size_t>(under->image->bytesPerLine()) / 4;
        const QRegion shown = under->clip & placed;
        for (const QRect& part : shown) {
            std::uint32_t* pixels =
                bits + static_cast<std::size_t>(part.top()) * stride + part.left();
            if (!CopyToScreenPixels(*source, sourceX + part.left() - placed.left(),
                                    sourceY + part.top() - placed.top(), part.width(),
                                    part.height(), pixels, stride, kBackground)) {
                return FALSE;
            }
        }
        return TRUE;
    }
    // Elsewhere into a buffer that the paints of the GUI thread share: a full view is several
    // megabytes, and fresh pages for every paint would cost the wheel more than the copy does.
    static QImage screenPixels;
    if (screenPixels.width() < width || screenPixels.height() < height) {
        screenPixels = QImage(std::max(width, screenPixels.width()),
                              std::max(height, screenPixels.height()), QImage::Format_RGB32);
        if (screenPixels.isNull()) {
            return FALSE;
        }
    }
    auto* pixels = reinterpret_cast<std::uint32_t*>(screenPixels.bits());
    const auto stride = static_cast<std::size_t>(screenPixels.bytesPerLine()) / 4;
    if (!CopyToScreenPixels(*source, sourceX, sourceY, width, height, pixels, stride,
                            kBackground)) {
        return FALSE;
    }
    m_painter.drawImage(target.topLeft(), screenPixels, QRect(0, 0, width, height));
    return TRUE;
}

int CPaintDC::GetClipBox(RECT* rect) const {
    if (!rect) {
        return RGN_ERROR;
    }
    const CPoint origin = GetViewportOrg();
    *rect = RECT{m_exposed.left - origin.x, m_exposed.top - origin.y, m_exposed.right - origin.x,
                 m_exposed.bottom - origin.y};
    return (m_exposed.right > m_exposed.left && m_exposed.bottom > m_exposed.top) ? SIMPLEREGION
                                                                                  : NULLREGION;
}
