/*
 * Settles the two possible levels of a 1-bit picture once, at construction, so that reading a
 * pixel is only a choice between them; 8-bit pixels go through the palette at each read.
 */
#include "scalers/GreyLevels.h"

GreyLevels::GreyLevels(FIBITMAP* source, const RGBQUAD* canvasPalette)
    : m_palette(canvasPalette), m_depth(FreeImage_GetBPP(source)), m_set(0), m_clear(0) {
    // Leaves before touching the palette, which colour canvases do not have.
    if (m_depth != 1) {
        return;
    }
    const BYTE lit = canvasPalette[255].rgbRed;
    const BYTE unlit = canvasPalette[0].rgbRed;
    const bool whiteIsZero = WhiteIsZero(source);
    m_set = whiteIsZero ? unlit : lit;
    m_clear = whiteIsZero ? lit : unlit;
}

void GreyLevels::ReadRow(const BYTE* row, std::uint32_t begin, std::uint32_t end,
                         BYTE* levels) const {
    if (m_depth == 8) {
        for (std::uint32_t k = begin; k < end; ++k) {
            levels[k] = m_palette[row[k]].rgbRed;
        }
        return;
    }
    for (std::uint32_t k = begin; k < end; ++k) {
        levels[k] = (*this)(row, k);
    }
}
