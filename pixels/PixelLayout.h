// The numeric conventions that every scaler and both canvases share, each named once.
#pragma once

#include <FreeImage.h>

#include <cstdint>

// Rows start on 4-byte boundaries, as DIB sections and FreeImage bitmaps both lay them out.
// Unsigned 32-bit arithmetic: the zoom limits keep w * depth far below 2^32.
constexpr std::uint32_t RowStride(std::uint32_t width, std::uint32_t depth) {
    return ((width * depth + 7) / 8 + 3) & ~std::uint32_t{3};
}

// A 1-bit picture is drawn as grey levels, which need a byte a pixel.
constexpr std::uint32_t CanvasDepth(std::uint32_t sourceBpp) {
    return sourceBpp == 1 ? 8 : sourceBpp;
}

// The area scalers place pixels in sixteenths of a source pixel: 4 fraction bits, so a
// footprint's weights are products of two 0..16 factors and fit a byte-sized multiply.
constexpr std::uint32_t kAreaFractionBits = 4;
constexpr std::uint32_t kAreaOne = 1u << kAreaFractionBits;
constexpr std::uint32_t kAreaFractionMask = kAreaOne - 1;

// The canvas background and the empty view: grey 160 in every channel.
constexpr std::uint32_t kBackgroundColour = 0xA0A0A0;
