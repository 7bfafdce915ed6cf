// The two passes of the PNM-style scalers and the window driver that both scalers share.
//
// Fixed point: one destination pixel is 4096 units. A source pixel fills `scale` units of the
// destination, scale = (scaled size * 4096) / source size. The vertical pass merges source rows
// into a row of source width, rounding (its sums start at half a unit); the horizontal pass
// merges that row's columns into a canvas row, truncating every pixel it completes while source
// pixels remain and rounding the one it completes after them.
#pragma once

#include "pixels/ScaleRequest.h"

#include <FreeImage.h>

#include <cstdint>
#include <functional>
#include <vector>

constexpr std::uint32_t kPnmShift = 12;
constexpr std::uint32_t kPnmOne = 1u << kPnmShift;
constexpr std::uint32_t kPnmHalf = kPnmOne / 2;

// (scaled size * 4096) / source size, capped at the 32-bit range. A scale of 0 (a source more
// than 4096 times the scaled size) would never complete a pixel: both passes count it as 1.
std::uint32_t PnmScale(std::uint32_t scaledSize, std::uint32_t sourceSize);

// What one source row gives one destination row: its weight in units.
struct PnmShare {
    std::uint32_t row;
    std::uint32_t weight;
    friend bool operator==(const PnmShare&, const PnmShare&) = default;
};

// The vertical pass as a state machine over destination rows, from the bottom. Each row is the
// list of source rows that it merges, with weights adding up to 4096; once the source rows are
// used up, the last one read goes on contributing. Skipping rows runs the same state machine
// without touching a pixel, so the rows below a window cost a few integer steps each.
class PnmVerticalPass {
  public:
    PnmVerticalPass(std::uint32_t sourceHeight, std::uint32_t scale);
    const std::vector<PnmShare>& NextRow();
    void Skip(std::uint32_t rows);

  private:
    std::uint32_t m_sourceHeight;
    std::uint32_t m_scale;
    std::uint32_t m_rowsRead = 0;
    bool m_rowNeeded = true;
    std::uint32_t m_rowLeft;
    std::uint32_t m_current = 0;
    std::vector<PnmShare> m_shares;
};

// The horizontal pass over the destination pixels [first, first + count) of a row of
// destinationCount pixels. Destination pixel p starts at unit p * 4096 of the row, inside
// source pixel p * 4096 / scale, so the pass state at the window's left edge follows from the
// scale alone. Channel c of pixel k lies at byte k * Step + c, in the source row and in the
// destination alike; Run is instantiated for (1, 1), (3, 3) and (3, 4). Nothing is written
// outside the window.
class PnmHorizontalPass {
  public:
    PnmHorizontalPass(std::uint32_t sourceCount, std::uint32_t destinationCount,
                      std::uint32_t scale, std::uint32_t first, std::uint32_t count);
    // The source pixels [begin, end) that the window reads.
    std::uint32_t SourceBegin() const { return m_sourceBegin; }
    std::uint32_t SourceEnd() const { return m_sourceEnd; }
    template <std::uint32_t Channels, std::uint32_t Step>
    void Run(const BYTE* source, BYTE* destination) const;

  private:
    std::uint32_t m_sourceCount;
    std::uint32_t m_scale;
    std::uint32_t m_count;
    std::uint32_t m_firstSource;
    std::uint32_t m_firstLeft;
    std::uint32_t m_sourceBegin = 0;
    std::uint32_t m_sourceEnd = 0;
};

// How a PNM scaler reads a picture. The template arguments of ScalePnmWindow give the layout
// of the values that `values` returns for a scan line: Channels values a pixel (1 or 3),
// pixel k's at byte k * Step; only the pixels [begin, end) need be filled.
// A centred picture starts on a whole three-byte pixel (four at 32 bits), an 8-bit canvas too.
struct PnmFormat {
    std::uint32_t canvasDepth;
    std::function<const BYTE*(const BYTE* scanLine, std::uint32_t begin, std::uint32_t end)> values;
};

// Both passes over the target's window (TargetWindow.h). Returns 0 when a buffer cannot be
// allocated or the request breaks the callers' bounds, 1 otherwise. Instantiated for grey
// values (1, 1) and for 24-bit and 32-bit pixels (3, 3) and (3, 4).
template <std::uint32_t Channels, std::uint32_t Step>
int ScalePnmWindow(const ScaleRequest& request, const PnmFormat& format);
