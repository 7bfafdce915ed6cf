// Runs the direct scalers on guarded canvases, and works out from an oracle's whole scaled
// picture the window that a full render must show: in a direction in which the scaled picture
// is larger than the canvas, the window that starts at the view's scroll position, the middle
// of a scroll range that ends at 32767 pixels.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using DirectScaler = std::function<int(FIBITMAP* source, std::uint32_t scaledWidth,
                                       std::uint32_t scaledHeight, std::uint32_t canvasWidth,
                                       std::uint32_t canvasHeight, BYTE* bits, RGBQUAD* palette)>;

struct DirectGeometry {
    std::uint32_t scaledWidth;
    std::uint32_t scaledHeight;
    std::uint32_t canvasWidth;
    std::uint32_t canvasHeight;
};

std::string Describe(const DirectGeometry& geometry);

// Every canvas starts as the background grey, as the frame render leaves it.
constexpr BYTE kCanvasFill = 0xA0;

struct CanvasOutcome {
    int result = 0;
    std::vector<BYTE> bytes;
    bool guardsIntact = true;
};

CanvasOutcome RunOnCanvas(const DirectScaler& scaler, FIBITMAP* source,
                          const DirectGeometry& geometry, RGBQUAD* palette);

CanvasOutcome ExpectedWindow(const DirectScaler& oracle, FIBITMAP* source,
                             const DirectGeometry& geometry, RGBQUAD* palette);

// The scalers of the frame render's modes Nearest, Lowpass (block 3) and PNM (ScalePnm8 for an
// 8-bit canvas, ScalePnmRgb otherwise), each beside its oracle.
struct DirectScalerEntry {
    std::string name;
    DirectScaler scaler;
    DirectScaler oracle;
    bool drawsFourthByte;  // of a 32-bit canvas pixel
    // What it returns for the 4-bit and 16-bit pictures it does not draw.
    int undrawnResult;
    // At the source's own size every pixel is the source pixel.
    bool copiesAtSourceSize;
};
const std::vector<DirectScalerEntry>& DirectScalerTable();

// Every source depth, with both colour types of 1-bit pictures.
struct DepthVariant {
    std::string name;
    unsigned bpp;
    bool minIsWhite;
};
const std::vector<DepthVariant>& DepthVariants();

// Sets a 1-bit picture's palette to white, black, so FreeImage calls it FIC_MINISWHITE.
void MakeMinIsWhite(FIBITMAP* picture);
