// The handful of Windows value types that the viewer's code is written in.
// FreeImage.h already supplies BOOL, BYTE, WORD, DWORD, LONG, RGBQUAD and BITMAPINFO on Linux.
#pragma once

#include <FreeImage.h>

#include <cstdint>

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;

// 0x00BBGGRR, as GDI packs colours.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    // Red is in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412. An RGBQUAD stores blue
    // first, so the two cannot be copied onto each other byte by byte.
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

class CPoint : public POINT {
  public:
    CPoint() = default;
    // The fields belong to the base, so they are assigned in the body; a constructor's initialiser
    // list cannot name them.
    CPoint(LONG px, LONG py) {
        x = px;
        y = py;
    }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

class CSize : public SIZE {
  public:
    CSize() = default;
    CSize(LONG w, LONG h) {
        cx = w;
        cy = h;
    }
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

// Right and bottom lie just outside the rectangle: from left 2 to right 5 it is 3 wide. A default
// one is all zeros and therefore empty.
class CRect : public RECT {
  public:
    CRect() = default;
    CRect(LONG l, LONG t, LONG r, LONG b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    // Not explicit, so a plain RECT can be passed where a CRect is expected.
    CRect(const RECT& r) : RECT(r) {}
    // Negative when the edges are reversed; IsRectEmpty counts such a rectangle as empty.
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    CPoint TopLeft() const { return {left, top}; }
    // Compares edges, not areas, so two empty rectangles in different places are unequal.
    bool operator==(const CRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
