// Inside platform/gdi only: what a memory DC holds.
//
// Two CDC objects may stand for one DC (the view's and the display worker's); they share
// this state through the handle. Its users keep one thread at a time on it (the render lock).
#pragma once

#include "platform/gdi/DibSection.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/gdi/GdiResource.h"

#include <memory>

class DeviceContext : public GdiResource {
  public:
    // A memory DC with its own 1 × 1 monochrome bitmap and white brush selected, viewport
    // origin (0, 0).
    static HDC Create();
    // Removes the DC and its own objects; what it held selected is released.
    static bool Delete(HDC dc);

    ~DeviceContext() override;

    // Selects a bitmap or a brush; returns the object of that kind that was selected, or
    // null (nothing changed) for a stale handle or a bitmap held by another DC.
    HGDIOBJ Select(HGDIOBJ object);

    const std::shared_ptr<DibSection>& Bitmap() const { return m_bitmap; }
    COLORREF BrushColour() const { return m_brush->colour; }

    POINT viewportOrigin;

  private:
    HGDIOBJ m_bitmapHandle = nullptr;
    std::shared_ptr<DibSection> m_bitmap;
    HGDIOBJ m_brushHandle = nullptr;
    std::shared_ptr<SolidBrush> m_brush;
    HGDIOBJ m_ownBitmap = nullptr;
    HGDIOBJ m_ownBrush = nullptr;
};
