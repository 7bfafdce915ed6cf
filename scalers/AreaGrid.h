// The grid that the area family's scalers share: where the scaled picture lies in the target,
// which window of it the target shows (TargetWindow.h), and the source position of every
// destination row and column of that window, in sixteenths of a source pixel (kAreaOne).
//
// Map entry k of a direction is k * step + 0.5, truncated and kept on the picture's last pixel,
// with step = source size * 16.0 / scaled size in double precision. A window's row i is the
// whole picture's row firstRow + i and takes that row's entry, and likewise its columns: every
// window, a frame's or a strip's after a scroll, is a crop of the same scaled picture, so the
// strips join the frame they continue. Only the entries of the window are computed: a picture
// zoomed to 100000 pixels costs no more than one canvas.
#pragma once

#include "pixels/ScaleRequest.h"

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class AreaGrid {
  public:
    enum class Layout {
        kReady,
        kEmpty,    // the window has no pixel: nothing to draw
        kRefused,  // the window would leave the target or the scaled picture
    };

    // Throws std::bad_alloc when the maps cannot be allocated.
    Layout Lay(const ScaleRequest& request);

    std::uint32_t Rows() const { return static_cast<std::uint32_t>(m_rowMap.size()); }
    std::uint32_t Columns() const { return static_cast<std::uint32_t>(m_columnMap.size()); }

    // Source positions, in sixteenths, of destination row i and column j of the window, kept
    // inside the picture: at magnifications of 16 and more the scaled picture's last rows and
    // columns can otherwise lie one source pixel past its edge. While shrinking the limit only
    // ever moves a position within the last pixel, whose footprint is an edge pixel all the same.
    std::uint32_t RowPosition(std::uint32_t i) const { return m_rowMap[i]; }
    std::uint32_t ColumnPosition(std::uint32_t j) const { return m_columnMap[j]; }

    // A destination pixel's footprint in sixteenths: the steps, truncated.
    std::uint32_t FootprintWidth() const { return m_footprintWidth; }
    std::uint32_t FootprintHeight() const { return m_footprintHeight; }

    std::uint32_t SourceWidth() const { return m_sourceWidth; }
    std::uint32_t SourceHeight() const { return m_sourceHeight; }
    const BYTE* SourceRow(std::uint32_t r) const {
        return m_sourceBits + static_cast<std::size_t>(r) * m_sourcePitch;
    }
    BYTE* TargetRow(std::uint32_t i) const {
        return m_targetStart + static_cast<std::size_t>(i) * m_targetStride;
    }

  private:
    const BYTE* m_sourceBits = nullptr;
    std::uint32_t m_sourcePitch = 0;
    std::uint32_t m_sourceWidth = 0;
    std::uint32_t m_sourceHeight = 0;
    BYTE* m_targetStart = nullptr;
    std::uint32_t m_targetStride = 0;
    std::uint32_t m_footprintWidth = 0;
    std::uint32_t m_footprintHeight = 0;
    std::vector<std::uint32_t> m_rowMap;
    std::vector<std::uint32_t> m_columnMap;
};
