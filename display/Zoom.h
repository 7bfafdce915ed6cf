// The zoom arithmetic of the display worker: the fit divisor, the wheel steps and their
// limits, and the size of the scaled picture.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

// The wheel factors, exactly as 32-bit floats: about 1.1 and 1 / 1.1.
constexpr float kZoomOutFactor = std::bit_cast<float>(0x3F8CCCCDu);
constexpr float kZoomInFactor = std::bit_cast<float>(0x3F68BA2Eu);

// Zooming out stops at 50 times the fit divisor.
constexpr float kZoomOutLimit = 50.0f;
// Zooming in stops where a scaled side would pass 2^24 pixels: sixteenths, strides and maps
// of such a side stay far inside 32 bits, and every pixel position is exact in a float.
constexpr std::uint32_t kMaxScaledSide = 1u << 24;

struct FitDivisor {
    float divisor;
    int byHeight;  // 1 when the height ratio decided it
};

// The divisor at which the whole picture fits the view, never below 1. The height ratio is
// kept in extended precision and the width ratio rounded to a float; a tie goes to the width.
FitDivisor ComputeFitDivisor(std::uint32_t sourceWidth, std::uint32_t sourceHeight, int viewWidth,
                             int viewHeight);

// source / divisor + 0.5, in extended precision, truncated; at least 1, so a tiny picture
// zoomed far out still has a pixel and no scaler divides by a zero size.
std::uint32_t ScaledSide(std::uint32_t sourceSide, float divisor);

// The divisor one wheel step gives from `zoom` (out: larger, the picture smaller), or
// nothing when the step would pass a limit and so is refused.
std::optional<float> ZoomStep(float zoom, bool out, float fit, std::uint32_t sourceWidth,
                              std::uint32_t sourceHeight);
