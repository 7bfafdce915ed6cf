// The filtered engine's two passes, each over a window of its destination, and what they share:
// the bytes a filtered pixel has, where the bitmap passes write, the copy of an unchanged
// direction. The orchestrator (FilteredScaler.cpp) runs them through an intermediate bitmap.
#pragma once

#include "resize/BitmapLines.h"
#include "resize/CanvasTarget.h"
#include "resize/Resize.h"

#include <FreeImage.h>

#include <cstdint>

// A 1-bit picture of this colour type counts its clear bits.
bool MinIsWhite(FIBITMAP* bitmap);

// The bytes of one filtered pixel of the source, or 0 when the target cannot store them. A
// 1-bit source filters into bytes of grey.
std::uint32_t StoredBytes(FIBITMAP* source, const CanvasTarget& target);

// Where a pass's pixels go: the bitmap passes fill the window's width and height of their
// destination bitmap, the canvas passes the canvas window, both through the same store.
CanvasTarget BitmapTarget(FIBITMAP* destination, const PassWindow& window);

// An unchanged direction is copied, a 1-bit source turned into 0 and 255. `column` and
// `line` are the source pixel and line where the window starts.
void CopyWindow(FIBITMAP* source, const PassWindow& window, std::uint32_t column,
                std::uint32_t line, FIBITMAP* destination);

// The row pass: the lines of `source`, which starts at pixel sourceLeft of the whole line,
// into the target.
struct AcrossPass {
    const CContributionTable& table;
    FIBITMAP* source;
    Lines lines;
    std::uint32_t sourceLeft;
    std::uint32_t left;
    const CanvasTarget& target;
};

// 1, or 0 when there is no memory for the taps or the line buffers.
int FilterAcross(const AcrossPass& pass);

// The column pass: output row y is destination sample bottom + y, from
// the source lines counted from sourceBottom and the columns from sourceColumn.
struct DownPass {
    const CContributionTable& table;
    FIBITMAP* source;
    Lines lines;
    std::uint32_t sourceColumn;
    std::uint32_t sourceBottom;
    std::uint32_t bottom;
    const CanvasTarget& target;
};

// 1, or 0 when there is no memory for the sums.
int FilterDown(const DownPass& pass);
