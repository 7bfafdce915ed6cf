// A canvas: the DIB section that a render draws into, selected into one of the view's DCs,
// with the 1 × 1 FreeImage bitmap that lends it its header and palette. The display worker
// holds two, the frame's canvas and the region canvas, and every render of either kind
// builds its canvas through Build.
#pragma once

#include "pixels/BitmapHandle.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"

#include <FreeImage.h>

struct Canvas {
    Canvas() = default;
    // Unloads the header bitmap. The DIB section goes with its CBitmap; release it from its
    // DC first (ReleaseBitmap).
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Replaces what the canvas held (ReleaseBitmap, UnloadHeader), then builds a canvas of
    // width × height for source into dc: the header bitmap (the source's image type and
    // masks, the canvas depth), its header widened with a positive height, the grey ramp (or
    // the inverted ramp for a header bitmap that FreeImage calls FIC_MINISWHITE) in an 8-bit
    // palette, the DIB section selected into dc with the previous object kept, and the whole
    // canvas filled with the background grey. The fill is in logical coordinates, so dc's
    // viewport origin must be (0, 0).
    //
    // 0 when FreeImage gives no header bitmap (nothing is left), when there is no DIB section
    // (the header bitmap stays, as the next render of this kind unloads it) or when dc takes
    // no bitmap (likewise, the DIB section held unselected). Width and height are kept in
    // every case.
    int Build(FIBITMAP* source, unsigned canvasWidth, unsigned canvasHeight, CDC& dc);

    // Selects the bitmap into dc, remembering what dc held before.
    void Select(CDC& dc);
    // Selects the remembered object back into dc, deletes the bitmap and forgets the object
    // and the bits. Nothing without a bitmap.
    void ReleaseBitmap(CDC& dc);
    // What a render whose scaler failed does; the bitmap stays selected.
    void UnloadHeader();

    BitmapHandle header;
    BITMAPINFO* info = nullptr;  // this and the next two point into header
    BITMAPINFOHEADER* infoHeader = nullptr;
    RGBQUAD* palette = nullptr;  // 256 entries at 8 bits, 16 at 4, none above
    BYTE* bits = nullptr;        // the first byte of the bottom row
    CBitmap bitmap;
    HGDIOBJ previousObject = nullptr;  // what dc held before bitmap; null when not selected
    unsigned width = 0;
    unsigned height = 0;
};
