/*
 * Runs a scaler on a guarded, pre-filled canvas and works out from an oracle what that canvas
 * should hold. The oracle goes through the same runner, but on a canvas large enough for the whole
 * scaled picture, and the visible window is then cut from its output. A scaler's scroll arithmetic
 * is thus checked against a plain copy. The tables supply the scaler and oracle pairs and the
 * source depths to run them on.
 */
#include "scalers/DirectHarness.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "pixels/PixelLayout.h"
#include "scalers/DirectOracle.h"
#include "scalers/Scalers.h"
#include "support/TestPictures.h"
#include "support/ViewGeometry.h"

std::string Describe(const DirectGeometry& geometry) {
    std::ostringstream text;
    text << "scaled " << geometry.scaledWidth << "x" << geometry.scaledHeight << " in canvas "
         << geometry.canvasWidth << "x" << geometry.canvasHeight;
    return text.str();
}

// The buffer is sized from the canvas depth, which can differ from the source's own. Filling it
// with kCanvasFill first lets bytes the scaler never wrote be recognised afterwards.
CanvasOutcome RunOnCanvas(const DirectScaler& scaler, FIBITMAP* source,
                          const DirectGeometry& geometry, RGBQUAD* palette) {
    const std::uint32_t depth = CanvasDepth(FreeImage_GetBPP(source));
    GuardedTarget canvas(
        std::size_t{RowStride(geometry.canvasWidth, depth)} * geometry.canvasHeight, kCanvasFill);
    CanvasOutcome outcome;
    outcome.result = scaler(source, geometry.scaledWidth, geometry.scaledHeight,
                            geometry.canvasWidth, geometry.canvasHeight, canvas.data(), palette);
    outcome.bytes = canvas.Bytes();
    outcome.guardsIntact = canvas.GuardsIntact();
    return outcome;
}

CanvasOutcome ExpectedWindow(const DirectScaler& oracle, FIBITMAP* source,
                             const DirectGeometry& geometry, RGBQUAD* palette) {
    // Taking the larger of the two sizes per axis means the oracle never has to crop. An axis that
    // already fits keeps its canvas size, so its centring margins stay as they are.
    const DirectGeometry whole{geometry.scaledWidth, geometry.scaledHeight,
                               std::max(geometry.scaledWidth, geometry.canvasWidth),
                               std::max(geometry.scaledHeight, geometry.canvasHeight)};
    const CanvasOutcome picture = RunOnCanvas(oracle, source, whole, palette);

    const std::uint32_t depth = CanvasDepth(FreeImage_GetBPP(source));
    const std::size_t stride = RowStride(geometry.canvasWidth, depth);
    const std::size_t wholeStride = RowStride(whole.canvasWidth, depth);
    CanvasOutcome expected;
    expected.result = picture.result;
    expected.guardsIntact = picture.guardsIntact;
    expected.bytes.assign(stride * geometry.canvasHeight, kCanvasFill);
    // With nothing drawn there is no window to cut, and the expected canvas stays all fill.
    const bool untouched = std::all_of(picture.bytes.begin(), picture.bytes.end(),
                                       [](BYTE b) { return b == kCanvasFill; });
    if (untouched) {
        return expected;
    }
    const std::uint32_t left = FrameScrollOf(geometry.scaledWidth, geometry.canvasWidth);
    const std::uint32_t below = FrameBottomOf(geometry.scaledHeight, geometry.canvasHeight);
    const bool fitsWidth = geometry.scaledWidth <= geometry.canvasWidth;
    const std::size_t pixelBytes = depth / 8;
    for (std::uint32_t i = 0; i < geometry.canvasHeight; ++i) {
        // Rows are stepped with the oracle canvas's own stride, and below + i must stay under its
        // height.
        const BYTE* from = picture.bytes.data() + (below + i) * wholeStride;
        BYTE* to = expected.bytes.data() + i * stride;
        if (fitsWidth) {
            // Both canvases have the same width here, so the strides match and margins and row
            // padding are copied too.
            std::memcpy(to, from, stride);
        } else {
            // Only visible pixels are copied, so row padding keeps the fill: 53 pixels at 24 bits
            // copy 159 bytes of a 160-byte stride.
            std::memcpy(to, from + left * pixelBytes, geometry.canvasWidth * pixelBytes);
        }
    }
    return expected;
}

// Built once, on first call. Lowpass passes the same 3 to scaler and oracle, as their results are
// comparable only with equal arguments.
const std::vector<DirectScalerEntry>& DirectScalerTable() {
    static const std::vector<DirectScalerEntry> table = {
        {"Nearest",
         [](FIBITMAP* s, std::uint32_t sw, std::uint32_t sh, std::uint32_t cw, std::uint32_t ch,
            BYTE* bits,
            RGBQUAD* palette) { return ScaleNearest(s, sw, sh, cw, ch, bits, palette); },
         OracleNearest, true, 0, true},
        {"Lowpass",
         [](FIBITMAP* s, std::uint32_t sw, std::uint32_t sh, std::uint32_t cw, std::uint32_t ch,
            BYTE* bits,
            RGBQUAD* palette) { return ScaleLowpass(s, sw, sh, cw, ch, 3, bits, palette); },
         [](FIBITMAP* s, std::uint32_t sw, std::uint32_t sh, std::uint32_t cw, std::uint32_t ch,
            BYTE* bits,
            RGBQUAD* palette) { return OracleLowpass(s, sw, sh, cw, ch, 3, bits, palette); },
         true, 1, false},
        {"Pnm",
         [](FIBITMAP* s, std::uint32_t sw, std::uint32_t sh, std::uint32_t cw, std::uint32_t ch,
            BYTE* bits, RGBQUAD* palette) {
             // The canvas depth, not the source depth, picks the variant; the oracle below must
             // branch the same way. The RGB variant takes no palette.
             return CanvasDepth(FreeImage_GetBPP(s)) == 8
                        ? ScalePnm8(s, sw, sh, cw, ch, bits, palette)
                        : ScalePnmRgb(s, sw, sh, cw, ch, bits);
         },
         [](FIBITMAP* s, std::uint32_t sw, std::uint32_t sh, std::uint32_t cw, std::uint32_t ch,
            BYTE* bits, RGBQUAD* palette) {
             return CanvasDepth(FreeImage_GetBPP(s)) == 8
                        ? OraclePnm8(s, sw, sh, cw, ch, bits, palette)
                        : OraclePnmRgb(s, sw, sh, cw, ch, bits);
         },
         false, 0, true},
    };
    return table;
}

const std::vector<DepthVariant>& DepthVariants() {
    static const std::vector<DepthVariant> variants = {
        {"Bits1", 1, false},   {"Bits1MinIsWhite", 1, true}, {"Bits4", 4, false},
        {"Bits8", 8, false},   {"Bits16", 16, false},        {"Bits24", 24, false},
        {"Bits32", 32, false},
    };
    return variants;
}

// Needs a palettised picture, since two entries are written directly. Pixel bits stay unchanged;
// only their meaning flips, with 0 now white and 1 black.
void MakeMinIsWhite(FIBITMAP* picture) {
    RGBQUAD* palette = FreeImage_GetPalette(picture);
    palette[0] = RGBQUAD{255, 255, 255, 0};
    palette[1] = RGBQUAD{0, 0, 0, 0};
}
