/*
 * Turns drawing calls in logical coordinates into operations on the bitmap selected into a DC. A
 * CDC keeps only a handle; the drawing calls look up the shared DeviceContext in the object table,
 * add its viewport origin and pass device coordinates to DibSection, which clips them. Two CDC
 * objects with the same handle therefore see the same selection and origin. Drawing through a
 * handle that finds no DC does nothing.
 */
#include "platform/gdi/DC.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiObjectTable.h"

#include <utility>

namespace {

// The returned pointer keeps the state alive for the length of a call, even if the handle is
// removed from the table meanwhile.
std::shared_ptr<DeviceContext> State(HDC dc) {
    return GdiObjectTable::Instance().Find<DeviceContext>(dc);
}

// Widens before adding, so that a coordinate of 2147483647 with an origin of 1 gives 2147483648
// instead of overflowing.
long long Device(int logical, LONG origin) {
    return static_cast<long long>(logical) + origin;
}

}  // namespace

CDC::~CDC() {
    DeleteDC();
}

// The argument is ignored: the new DC always starts with the same monochrome bitmap, whatever DC
// is passed.
BOOL CDC::CreateCompatibleDC(CDC*) {
    if (m_hDC) {
        return FALSE;
    }
    m_hDC = DeviceContext::Create();
    return m_hDC ? TRUE : FALSE;
}

BOOL CDC::DeleteDC() {
    // Detach clears the handle first, so the destructor finds nothing left to delete after an
    // explicit DeleteDC.
    return DeviceContext::Delete(Detach()) ? TRUE : FALSE;
}

BOOL CDC::Attach(HDC dc) {
    if (m_hDC || !State(dc)) {
        return FALSE;
    }
    m_hDC = dc;
    return TRUE;
}

HDC CDC::Detach() {
    return std::exchange(m_hDC, nullptr);
}

HGDIOBJ CDC::SelectObject(CGdiObject* object) {
    return SelectObject(object ? object->GetSafeHandle() : HGDIOBJ{});
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
    const std::shared_ptr<DeviceContext> state = State(m_hDC);
    return state ? state->Select(object) : nullptr;
}

CPoint CDC::SetViewportOrg(int x, int y) {
    const std::shared_ptr<DeviceContext> state = State(m_hDC);
    if (!state) {
        return {};
    }
    const POINT previous = std::exchange(state->viewportOrigin, POINT{x, y});
    return {previous.x, previous.y};
}

CPoint CDC::GetViewportOrg() const {
    const std::shared_ptr<DeviceContext> state = State(m_hDC);
    return state ? CPoint(state->viewportOrigin.x, state->viewportOrigin.y) : CPoint();
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour) {
    const std::shared_ptr<DeviceContext> state = State(m_hDC);
    if (!state) {
        return;
    }
    // Never null for a DC from DeviceContext::Create: that selects a bitmap at once, and Select
    // can replace it but not remove it.
    DibSection& bitmap = *state->Bitmap();
    const POINT origin = state->viewportOrigin;
    bitmap.Fill(Device(x, origin.x), Device(y, origin.y), width, height,
                bitmap.Format().ValueOf(colour));
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    const std::shared_ptr<DeviceContext> state = State(m_hDC);
    if (!state || rop != PATCOPY) {
        return FALSE;
    }
    // The qualified name bypasses virtual dispatch, so a subclass's FillSolidRect is not called
    // from here.
    CDC::FillSolidRect(x, y, width, height, state->BrushColour());
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                 DWORD rop) {
    const std::shared_ptr<DeviceContext> state = State(m_hDC);
    const std::shared_ptr<DeviceContext> from = source ? State(source->m_hDC) : nullptr;
    if (!state || !from || rop != SRCCOPY) {
        return FALSE;
    }
    // Each side uses its own DC's origin: x = 15 with origin -10 is device column 5, whatever the
    // source's origin is.
    const POINT origin = state->viewportOrigin;
    const POINT sourceOrigin = from->viewportOrigin;
    state->Bitmap()->CopyFrom(*from->Bitmap(), Device(x, origin.x), Device(y, origin.y), width,
                              height, Device(sourceX, sourceOrigin.x),
                              Device(sourceY, sourceOrigin.y));
    return TRUE;
}

BOOL CopyToScreenPixels(const CDC& source, int x, int y, int width, int height,
                        std::uint32_t* pixels, std::size_t stride, COLORREF background) {
    const std::shared_ptr<DeviceContext> from = State(source.GetSafeHdc());
    if (!from || !from->Bitmap() || width <= 0 || height <= 0) {
        return FALSE;
    }
    const POINT origin = from->viewportOrigin;
    // A COLORREF has red in its lowest byte, screen pixels have blue there: RGB(255, 128, 0)
    // becomes 0xFFFF8000.
    const std::uint32_t grey = 0xFF000000u | std::uint32_t{GetRValue(background)} << 16 |
                               std::uint32_t{GetGValue(background)} << 8 | GetBValue(background);
    from->Bitmap()->ReadScreenPixels(Device(x, origin.x), Device(y, origin.y), width, height,
                                     pixels, stride, grey);
    return TRUE;
}

int CDC::GetClipBox(RECT* rect) const {
    const std::shared_ptr<DeviceContext> state = State(m_hDC);
    if (!state || !rect) {
        return RGN_ERROR;
    }
    const DibSection& bitmap = *state->Bitmap();
    // The inverse of Device: with origin (10, 5), a 100 x 50 bitmap spans logical (-10, -5) to
    // (90, 45).
    const POINT origin = state->viewportOrigin;
    *rect = RECT{-origin.x, -origin.y, bitmap.Width() - origin.x, bitmap.Height() - origin.y};
    return SIMPLEREGION;
}

COLORREF CDC::GetBrushColor() const {
    const std::shared_ptr<DeviceContext> state = State(m_hDC);
    return state ? state->BrushColour() : RGB(255, 255, 255);
}
