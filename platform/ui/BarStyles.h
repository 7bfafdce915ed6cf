// Window and bar styles that the frame's bars are created with.
#pragma once

#include "platform/WinTypes.h"

constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;

constexpr DWORD TBSTYLE_FLAT = 0x0800;

constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
// The four alignment bits together: 0x1000 + 0x2000 + 0x4000 + 0x8000 = 0xF000, so masking a style
// with it leaves the sides alone.
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
// The same bit as the alignment, so it passes the mask above.
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0040;
