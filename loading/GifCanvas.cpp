/*
 * Composes GIF blocks on one 32-bit screen that lives from call to call. Draw first undoes the
 * block before as that one asked, then notes its own rectangle and disposal and copies its pixels.
 * A block's disposal thus takes effect only when the next one is drawn, and a Copy made in between
 * still shows it. Blocks must come in the file's order.
 */
#include "loading/GifCanvas.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kBytesPerPixel = 4;

// FreeImage keeps rows bottom up; a GIF counts them from the top.
BYTE* RowFromTop(FIBITMAP* bitmap, unsigned y) {
    return FreeImage_GetScanLine(bitmap, static_cast<int>(FreeImage_GetHeight(bitmap) - 1 - y));
}

}  // namespace

void GifCanvas::Clear() {
    m_screen.reset();
    m_under.reset();
    m_last = {};
    m_lastDisposal = 0;
}

void GifCanvas::DisposeOfLast() {
    if (m_last.width == 0) {
        return;
    }
    if (m_lastDisposal == kGifDisposeToBackground) {
        // Draw has cut the rectangle to the screen, so these rows and columns need no check of
        // their own.
        for (unsigned y = m_last.top; y < m_last.top + m_last.height; ++y) {
            std::memset(RowFromTop(m_screen.get(), y) + kBytesPerPixel * m_last.left, 0,
                        kBytesPerPixel * m_last.width);
        }
    } else if (m_lastDisposal == kGifDisposeToPrevious && m_under) {
        // An alpha above 255 makes FreeImage_Paste replace the pixels instead of blending them.
        FreeImage_Paste(m_screen.get(), m_under.get(), static_cast<int>(m_last.left),
                        static_cast<int>(m_last.top), 256);
    }
    m_under.reset();
}

bool GifCanvas::Draw(FIBITMAP* block, const GifBlock& place) {
    if (!m_screen || FreeImage_GetWidth(m_screen.get()) != place.screenWidth ||
        FreeImage_GetHeight(m_screen.get()) != place.screenHeight) {
        Clear();
        m_screen.reset(FreeImage_Allocate(static_cast<int>(place.screenWidth),
                                          static_cast<int>(place.screenHeight), 32));
        if (!m_screen) {
            return false;
        }
        std::memset(FreeImage_GetBits(m_screen.get()), 0,
                    std::size_t{FreeImage_GetPitch(m_screen.get())} * place.screenHeight);
    }
    DisposeOfLast();
    const BitmapHandle colour(FreeImage_ConvertTo32Bits(block));
    if (!colour) {
        return false;
    }
    Area area;
    // A corner outside the screen would make the unsigned subtractions wrap round, so it leaves
    // the area empty. A block 10 wide at left 95 of a screen 100 wide is cut to 5.
    if (place.left < place.screenWidth && place.top < place.screenHeight) {
        area = {place.left, place.top,
                std::min(FreeImage_GetWidth(colour.get()), place.screenWidth - place.left),
                std::min(FreeImage_GetHeight(colour.get()), place.screenHeight - place.top)};
    }
    m_last = area;
    m_lastDisposal = place.disposal;
    if (area.width == 0 || area.height == 0) {
        m_last = {};
        return true;
    }
    if (place.disposal == kGifDisposeToPrevious) {
        // Taken after the last block's disposal and before this block's pixels, so it holds just
        // what has to come back.
        m_under.reset(FreeImage_Copy(
            m_screen.get(), static_cast<int>(area.left), static_cast<int>(area.top),
            static_cast<int>(area.left + area.width), static_cast<int>(area.top + area.height)));
    }
    for (unsigned y = 0; y < area.height; ++y) {
        const BYTE* from = RowFromTop(colour.get(), y);
        BYTE* to = RowFromTop(m_screen.get(), area.top + y) + kBytesPerPixel * area.left;
        for (unsigned x = 0; x < area.width; ++x) {
            if (from[kBytesPerPixel * x + FI_RGBA_ALPHA] != 0) {
                std::memcpy(to + kBytesPerPixel * x, from + kBytesPerPixel * x, kBytesPerPixel);
            }
        }
    }
    return true;
}

FIBITMAP* GifCanvas::Copy() const {
    return m_screen ? FreeImage_Clone(m_screen.get()) : nullptr;
}
