// Handles of GDI objects and the DIB section that the canvases are made of.
//
// A handle names an object in the process's GDI object table. A handle whose object has
// been deleted stays harmless: every call given it fails and touches nothing.
#pragma once

#include "platform/WinTypes.h"

struct HBITMAP__;
struct HBRUSH__;
struct HDC__;
using HGDIOBJ = void*;  // a bitmap or a brush
using HBITMAP = HBITMAP__*;
using HBRUSH = HBRUSH__*;
using HDC = HDC__*;
using HANDLE = void*;

// biCompression: plain pixels, or 16-bit pixels described by three masks after the header.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;

// The colour table holds colours (not indices into a logical palette).
constexpr UINT DIB_RGB_COLORS = 0;

// Raster operations: the source copied, the selected brush copied.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD PATCOPY = 0x00F00021;

// What GetClipBox found.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

// A bitmap laid out as info says: 1, 4, 8, 16, 24 or 32 bits a pixel, rows bottom-up (a
// positive biHeight), each row padded to 4 bytes; the colour table copied for 1 to 8 bits;
// at 16 bits the three masks that follow the header (BI_BITFIELDS) or 5-5-5 (BI_RGB). The
// pixel memory starts zeroed and lives until the bitmap is deleted and no DC holds it.
// Null for anything else: no file mapping (section null, offset 0), only DIB_RGB_COLORS.
// The DC is not needed for colour tables of colours and may be null.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

// A bottom-up 24-bit DIB section of width x height: the format of the screen copies that the
// headless view, thumbnails and tests read back.
HBITMAP CreateTrueColourSection(int width, int height, void** bits);
