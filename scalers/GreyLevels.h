// The grey level that the canvas palette gives a pixel of a 1-bit or 8-bit picture: an 8-bit
// index reads the red component of its entry; a 1-bit pixel reads entry 255 when lit and
// entry 0 otherwise (MonochromeBits.h tells which bits are lit).
// The picture's own palette is never consulted; other depths never ask.
#pragma once

#include "pixels/MonochromeBits.h"

#include <FreeImage.h>

#include <cstdint>

class GreyLevels {
  public:
    GreyLevels(FIBITMAP* source, const RGBQUAD* canvasPalette);

    BYTE operator()(const BYTE* row, std::uint32_t column) const {
        if (m_depth == 8) {
            return m_palette[row[column]].rgbRed;
        }
        return MonochromeBit(row, column) ? m_set : m_clear;
    }

    // The levels of pixels [begin, end) of a row, into levels[begin, end).
    void ReadRow(const BYTE* row, std::uint32_t begin, std::uint32_t end, BYTE* levels) const;

  private:
    const RGBQUAD* m_palette;
    unsigned m_depth;
    BYTE m_set;
    BYTE m_clear;
};
