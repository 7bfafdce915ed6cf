/*
 * Resamples by area in fixed point, where kPnmOne stands for one whole output pixel and a scale
 * says how much output one source pixel fills. ScalePnmWindow drives both passes: the vertical one
 * names the source rows and weights behind an output row, these are merged into a row buffer, and
 * the horizontal one turns that buffer into canvas pixels. The vertical pass carries state from
 * row to row and must be stepped in order, while the horizontal one is fixed at construction and
 * reused for each row.
 */
#include "scalers/PnmPass.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "pixels/OutOfMemory.h"
#include "pixels/TargetWindow.h"

namespace {

// A source more than kPnmOne times the scaled size gives a scale of 0, which would divide by zero
// in the horizontal pass and keep NextRow looping forever.
std::uint32_t AtLeastOne(std::uint32_t scale) {
    return std::max<std::uint32_t>(scale, 1);
}

}  // namespace

// The product is taken in 64 bits: in 32 bits it wraps once the scaled size passes 2^20,
// which a deep zoom reaches, and the wrapped scale would draw a different picture.
std::uint32_t PnmScale(std::uint32_t scaledSize, std::uint32_t sourceSize) {
    // Rounds down, so the scaled source can fall slightly short of the output; both passes fill
    // the gap from the last row or pixel. sourceSize must not be 0.
    const std::uint64_t scale = std::uint64_t{scaledSize} * kPnmOne / sourceSize;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(scale, std::numeric_limits<std::uint32_t>::max()));
}

// m_rowLeft starts from the raised m_scale, so m_scale has to be declared before it.
PnmVerticalPass::PnmVerticalPass(std::uint32_t sourceHeight, std::uint32_t scale)
    : m_sourceHeight(sourceHeight), m_scale(AtLeastOne(scale)), m_rowLeft(m_scale) {}

// Returns shares whose weights add up to kPnmOne. At a scale of 1.5 times kPnmOne, two source rows
// make three: row 0 whole, then half of row 0 and half of row 1, then row 1 whole. The result
// refers to a member that the next call overwrites.
const std::vector<PnmShare>& PnmVerticalPass::NextRow() {
    m_shares.clear();
    std::uint32_t rowToFill = kPnmOne;
    if (m_rowLeft < kPnmOne) {
        // Uses up source rows that end inside this output row. It stops while rowToFill is still
        // above 0 and no larger than m_scale, so the closing share is not empty and the
        // subtraction below cannot wrap.
        do {
            if (m_rowNeeded && m_rowsRead < m_sourceHeight) {
                m_current = m_rowsRead++;
            }
            m_shares.push_back({m_current, m_rowLeft});
            m_rowNeeded = true;
            rowToFill -= m_rowLeft;
            m_rowLeft = m_scale;
        } while (m_scale < rowToFill);
        // When the source is used up, m_current stays on the last row, which then fills whatever
        // is still missing.
        if (m_rowsRead < m_sourceHeight) {
            m_current = m_rowsRead++;
            m_rowNeeded = false;
        }
    } else if (m_rowNeeded && m_rowsRead < m_sourceHeight) {
        m_current = m_rowsRead++;
        m_rowNeeded = false;
    }
    m_shares.push_back({m_current, rowToFill});
    m_rowLeft -= rowToFill;
    if (m_rowLeft == 0) {
        m_rowLeft = m_scale;
        m_rowNeeded = true;
    }
    return m_shares;
}

// Steps through the rows because what is left of a source row depends on all the rows before it.
void PnmVerticalPass::Skip(std::uint32_t rows) {
    for (std::uint32_t i = 0; i < rows; ++i) {
        NextRow();
    }
}

// Goes straight to pixel `first` by division. Every output pixel starts at a multiple of kPnmOne,
// so nothing is carried in and a window gets the same values as the whole row.
PnmHorizontalPass::PnmHorizontalPass(std::uint32_t sourceCount, std::uint32_t destinationCount,
                                     std::uint32_t scale, std::uint32_t first, std::uint32_t count)
    : m_sourceCount(sourceCount),
      m_scale(AtLeastOne(scale)),
      m_count(std::min(count, destinationCount - std::min(first, destinationCount))),
      m_firstSource(sourceCount),
      m_firstLeft(m_scale) {
    // Also keeps sourceCount - 1 below from wrapping.
    if (m_count == 0 || sourceCount == 0) {
        m_count = 0;
        return;
    }
    const std::uint64_t start = std::uint64_t{first} * kPnmOne;
    // With a scale of 1.5 times kPnmOne and first = 1, the start lies in source pixel 0 with half
    // of kPnmOne left. A start past the scaled source keeps m_firstSource at sourceCount, and Run
    // then only repeats the last pixel.
    if (start < std::uint64_t{sourceCount} * m_scale) {
        m_firstSource = static_cast<std::uint32_t>(start / m_scale);
        m_firstLeft =
            static_cast<std::uint32_t>(m_scale - (start - std::uint64_t{m_firstSource} * m_scale));
    }
    const std::uint64_t end = (std::uint64_t{first} + m_count) * kPnmOne;
    m_sourceBegin = std::min(m_firstSource, sourceCount - 1);
    // end - 1 is the last unit the window covers, so a source pixel that begins exactly at its end
    // is left out.
    m_sourceEnd =
        static_cast<std::uint32_t>(std::min<std::uint64_t>((end - 1) / m_scale, sourceCount - 1)) +
        1;
}

// Step is the pixel size on both sides; with 3 channels and a step of 4, the fourth destination
// byte is not written.
template <std::uint32_t Channels, std::uint32_t Step>
void PnmHorizontalPass::Run(const BYTE* source, BYTE* destination) const {
    if (m_count == 0) {
        return;
    }
    std::uint32_t sums[Channels] = {};
    std::uint32_t toFill = kPnmOne;
    std::uint32_t produced = 0;
    std::uint32_t left = m_firstLeft;
    for (std::uint32_t k = m_firstSource; k < m_sourceCount; ++k, left = m_scale) {
        const BYTE* pixel = source + std::size_t{k} * Step;
        // One source pixel may complete several output pixels when enlarging. The shift truncates:
        // 10 and 11 at half weight each give 10.
        while (left >= toFill) {
            for (std::uint32_t c = 0; c < Channels; ++c) {
                destination[c] = static_cast<BYTE>((sums[c] + pixel[c] * toFill) >> kPnmShift);
                sums[c] = 0;
            }
            if (++produced == m_count) {
                return;
            }
            destination += Step;
            left -= toFill;
            toFill = kPnmOne;
        }
        // What remains is less than toFill, so the output pixel stays open for the next source
        // pixel.
        if (left > 0) {
            for (std::uint32_t c = 0; c < Channels; ++c) {
                sums[c] += pixel[c] * left;
            }
            toFill -= left;
        }
    }
    // The source ran out early: its last pixel completes the open output pixel, this time with
    // rounding, and is repeated for the rest.
    const BYTE* last = source + std::size_t{m_sourceCount - 1} * Step;
    for (std::uint32_t c = 0; c < Channels; ++c) {
        destination[c] = static_cast<BYTE>((sums[c] + last[c] * toFill + kPnmHalf) >> kPnmShift);
    }
    for (++produced; produced < m_count; ++produced) {
        destination += Step;
        for (std::uint32_t c = 0; c < Channels; ++c) {
            destination[c] = last[c];
        }
    }
}

// The template bodies are in this file, so another file can link only to the combinations listed;
// a new pixel layout needs its own line.
template void PnmHorizontalPass::Run<1, 1>(const BYTE*, BYTE*) const;
template void PnmHorizontalPass::Run<3, 3>(const BYTE*, BYTE*) const;
template void PnmHorizontalPass::Run<3, 4>(const BYTE*, BYTE*) const;

template <std::uint32_t Channels, std::uint32_t Step>
int ScalePnmWindow(const ScaleRequest& request, const PnmFormat& format) {
    FIBITMAP* source = request.source;
    const std::uint32_t scaledWidth = request.scaledWidth;
    const std::uint32_t scaledHeight = request.scaledHeight;
    const std::uint32_t width = FreeImage_GetWidth(source);
    const std::uint32_t height = FreeImage_GetHeight(source);
    const auto placed = PlaceTargetWindow(request, format.canvasDepth, Alignment::kColourPixel);
    if (!placed) {
        return 0;
    }
    const TargetWindow& window = *placed;
    return ZeroWhenOutOfMemory([=, &format] {
        PnmVerticalPass vertical(height, PnmScale(scaledHeight, height));
        const PnmHorizontalPass horizontal(width, scaledWidth, PnmScale(scaledWidth, width),
                                           window.firstColumn, window.columns);
        // The vertical pass merges every byte of a pixel alike: the window's span of a row is
        // one run of values, and a fourth byte merged along is never read.
        const std::size_t begin = std::size_t{horizontal.SourceBegin()} * Step;
        const std::size_t end = std::size_t{horizontal.SourceEnd()} * Step;
        std::vector<BYTE> rowBuffer(std::size_t{width} * Step);
        std::vector<std::uint32_t> sums(std::size_t{width} * Step);
        std::vector<PnmShare> previous;
        // Must precede the first NextRow whose shares are drawn.
        vertical.Skip(window.firstRow);
        BYTE* destination = request.targetBits + window.offset;
        for (std::uint32_t i = 0; i < window.rows; ++i, destination += window.targetStride) {
            const std::vector<PnmShare>& shares = vertical.NextRow();
            // The same source rows with the same weights give the row buffer already in hand.
            if (i == 0 || shares != previous) {
                // A copy, since `shares` changes with the next NextRow.
                previous = shares;
                std::uint32_t* rowSums = sums.data();
                std::fill(rowSums + begin, rowSums + end, kPnmHalf);
                for (const PnmShare& share : shares) {
                    // The callback takes columns, but its result is indexed in bytes from the
                    // row's start, and only begin to end - 1 is read.
                    const BYTE* values =
                        format.values(FreeImage_GetScanLine(source, static_cast<int>(share.row)),
                                      horizontal.SourceBegin(), horizontal.SourceEnd());
                    for (std::size_t v = begin; v < end; ++v) {
                        rowSums[v] += share.weight * values[v];
                    }
                }
                for (std::size_t v = begin; v < end; ++v) {
                    rowBuffer[v] = static_cast<BYTE>(rowSums[v] >> kPnmShift);
                }
            }
            horizontal.Run<Channels, Step>(rowBuffer.data(), destination);
        }
        return 1;
    });
}

template int ScalePnmWindow<1, 1>(const ScaleRequest&, const PnmFormat&);
template int ScalePnmWindow<3, 3>(const ScaleRequest&, const PnmFormat&);
template int ScalePnmWindow<3, 4>(const ScaleRequest&, const PnmFormat&);
