// DIB sections of any format made in a test, selected into a memory DC whose bytes the
// test reads back; a 24-bit one shows what a DC would put on the screen.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"

#include <FreeImage.h>

#include <cstddef>
#include <initializer_list>
#include <vector>

RGBQUAD Quad(BYTE red, BYTE green, BYTE blue);

// A BITMAPINFO with room for a whole colour table or the three masks.
class DibInfo {
  public:
    DibInfo(LONG width, LONG height, WORD bpp);
    // Sets biClrUsed to the number of entries given.
    DibInfo& Colours(const std::vector<RGBQUAD>& colours);
    // Entry i grey i × 255 / (entries − 1), every entry of the depth.
    DibInfo& Greys();
    DibInfo& Masks(DWORD red, DWORD green, DWORD blue);

    BITMAPINFOHEADER& Header();
    const BITMAPINFO* Get() const;

  private:
    std::vector<BYTE> m_bytes;
};

class DibDC {
  public:
    explicit DibDC(const DibInfo& info);
    DibDC(const DibDC&) = delete;
    DibDC& operator=(const DibDC&) = delete;

    // The first count bytes of the pixel memory, bottom row first.
    std::vector<BYTE> Bytes(std::size_t count) const;
    void SetBytes(std::initializer_list<BYTE> bytes);

    CDC dc;
    CBitmap bitmap;
    BYTE* bits = nullptr;
};
