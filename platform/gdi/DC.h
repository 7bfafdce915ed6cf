// A device context: where bitmaps are selected, filled and copied.
//
// Coordinates are logical: a logical point is the device point minus the viewport origin,
// and device point (0, 0) is the top-left pixel of the selected bitmap. Every drawing call
// clips to the bitmaps involved.
//
// The drawing entry points (FillSolidRect, PatBlt, BitBlt, GetClipBox) are virtual so that
// the one DC that reaches the screen, the shell's paint DC, can draw them with its toolkit.
// Such a subclass makes a DC of its own for the state (selection, viewport origin), reads it
// through the non-virtual members, and takes another DC's pixels in the screen's true colour
// through CopyToScreenPixels.
#pragma once

#include "platform/WinTypes.h"
#include "platform/gdi/GdiHandles.h"

#include <cstddef>
#include <cstdint>

class CGdiObject;

class CDC {
  public:
    CDC() = default;
    // Deletes the DC it holds: detach a DC that belongs to someone else first.
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A new memory DC, held by this one: a 1 × 1 monochrome bitmap of its own and a white
    // brush selected, viewport origin (0, 0). dc may be null. FALSE when this holds a DC.
    BOOL CreateCompatibleDC(CDC* dc);
    // Deletes the DC this holds. The bitmap and brush it had selected are released;
    // those whose handles were deleted meanwhile are freed now.
    BOOL DeleteDC();
    // FALSE when this already holds a DC or the handle names none.
    BOOL Attach(HDC dc);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }

    // Returns the bitmap or brush that was selected before, for selecting back. Null, with
    // nothing changed, for a deleted handle or a bitmap selected into another DC.
    HGDIOBJ SelectObject(CGdiObject* object);
    HGDIOBJ SelectObject(HGDIOBJ object);

    // Returns the origin as it was before.
    CPoint SetViewportOrg(int x, int y);
    CPoint GetViewportOrg() const;

    // Palette bitmaps take the nearest entry's index, the others the packed colour.
    virtual void FillSolidRect(int x, int y, int width, int height, COLORREF colour);
    // PATCOPY only: the selected brush's colour, as FillSolidRect stores it.
    virtual BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    // SRCCOPY only: source's pixels at (sourceX, sourceY) onward, converted to this DC's
    // format where the two differ (palettes applied, then matched as FillSolidRect does).
    virtual BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                        DWORD rop);
    // The selected bitmap's area in logical coordinates.
    virtual int GetClipBox(RECT* rect) const;

  protected:
    // For a paint DC: the colour PatBlt paints with.
    COLORREF GetBrushColor() const;

  private:
    HDC m_hDC = nullptr;
};

// For the DC that reaches the screen: the rectangle of `source` at logical (x, y), width by
// height, as top-down pixels 0xFFRRGGBB whose rows start `stride` pixels apart; `background`
// where the source's bitmap has no pixel. FALSE for a DC that is not one.
BOOL CopyToScreenPixels(const CDC& source, int x, int y, int width, int height,
                        std::uint32_t* pixels, std::size_t stride, COLORREF background);
