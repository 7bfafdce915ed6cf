// The grey level that the canvas palette gives a pixel of a 1-bit or 8-bit picture: an 8-bit
// index reads the red component of its entry; a 1-bit pixel reads entry 255 when lit and
// entry 0 otherwise, a bit being lit when set, or when clear in a FIC_MINISWHITE picture.
// The picture's own palette is never consulted; other depths never ask.
#pragma once

#include <FreeImage.h>

#include <cstdint>

class GreyLevels {
  public:
    GreyLevels(FIBITMAP* source, const RGBQUAD* canvasPalette);

    BYTE operator()(const BYTE* row, std::uint32_t column) const {
        if (m_depth == 8) {
            return m_palette[row[column]].rgbRed;
        }
        const bool set = (row[column >> 3] >> (7 - (column & 7))) & 1;
        return set ? m_set : m_clear;
    }

    // The levels of pixels [begin, end) of a row, into levels[begin, end).
    void ReadRow(const BYTE* row, std::uint32_t begin, std::uint32_t end, BYTE* levels) const;

  private:
    const RGBQUAD* m_palette;
    unsigned m_depth;
    BYTE m_set;
    BYTE m_clear;
};
