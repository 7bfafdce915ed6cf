/*
 * Builds and tears down the DIB section that a render draws into. Build drops the old bitmap and
 * header, takes a header and palette from a one-pixel FreeImage bitmap, alters them, and has GDI
 * create the section from them. The section is then selected into the DC, and ReleaseBitmap needs
 * that same DC to undo it.
 */
#include "display/Canvas.h"

#include "pixels/MonochromeBits.h"
#include "pixels/PixelLayout.h"

namespace {

// Written into the palette before the DIB section copies it; the fourth bytes stay as
// FreeImage made them.
void WriteGreyRamp(RGBQUAD* palette, bool inverted) {
    for (int i = 0; i < 256; ++i) {
        const BYTE grey = static_cast<BYTE>(inverted ? 255 - i : i);
        palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = grey;
    }
}

}  // namespace

Canvas::~Canvas() {
    UnloadHeader();
}

int Canvas::Build(FIBITMAP* source, unsigned canvasWidth, unsigned canvasHeight, CDC& dc) {
    ReleaseBitmap(dc);
    UnloadHeader();
    width = canvasWidth;
    height = canvasHeight;

    const unsigned depth = CanvasDepth(FreeImage_GetBPP(source));
    header.reset(FreeImage_AllocateT(FreeImage_GetImageType(source), 1, 1, static_cast<int>(depth),
                                     FreeImage_GetRedMask(source), FreeImage_GetGreenMask(source),
                                     FreeImage_GetBlueMask(source)));
    if (!header) {
        return 0;
    }
    // Asked before the ramp below overwrites the palette that FreeImage made.
    const bool inverted = WhiteIsZero(header.get());
    infoHeader = FreeImage_GetInfoHeader(header.get());
    // Only the header grows: the FreeImage bitmap still owns a single pixel, and the full-size
    // pixels come from the DIB section.
    infoHeader->biWidth = static_cast<LONG>(width);
    infoHeader->biHeight = static_cast<LONG>(height);
    info = FreeImage_GetInfo(header.get());
    palette = FreeImage_GetPalette(header.get());
    if (depth == 8) {
        WriteGreyRamp(palette, inverted);
    }

    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!section) {
        return 0;
    }
    bitmap.Attach(section);
    bits = static_cast<BYTE*>(pixels);
    Select(dc);
    if (!previousObject) {
        return 0;
    }
    dc.FillSolidRect(0, 0, static_cast<int>(width), static_cast<int>(height), kBackgroundColour);
    return 1;
}

void Canvas::Select(CDC& dc) {
    previousObject = dc.SelectObject(&bitmap);
}

void Canvas::ReleaseBitmap(CDC& dc) {
    if (!bitmap.GetSafeHandle()) {
        return;
    }
    // GDI does not delete a bitmap while a DC holds it, so the earlier object goes back first.
    if (previousObject) {
        dc.SelectObject(previousObject);
    }
    bitmap.DeleteObject();
    previousObject = nullptr;
    bits = nullptr;
}

void Canvas::UnloadHeader() {
    header.reset();
    info = nullptr;
    infoHeader = nullptr;
    palette = nullptr;
}
