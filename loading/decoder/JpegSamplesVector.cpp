// The AVX2 reconstruction. Until its lanes are written, each step runs the plain one.
#include "loading/decoder/JpegSamples.h"

namespace avx2 {

void InverseTransformBlocks(const std::int16_t* coefficients, std::uint32_t count,
                            const std::uint16_t* steps, std::uint8_t* samples,
                            std::ptrdiff_t stride) {
    plain::InverseTransformBlocks(coefficients, count, steps, samples, stride);
}

void WidenRow(const std::uint8_t* row, std::uint32_t width, std::uint8_t* wide) {
    plain::WidenRow(row, width, wide);
}

void WidenRowPair(const std::uint8_t* near, const std::uint8_t* far, std::uint32_t width,
                  std::uint8_t* wide) {
    plain::WidenRowPair(near, far, width, wide);
}

void ColoursOfRow(const std::uint8_t* luma, const std::uint8_t* blueDifference,
                  const std::uint8_t* redDifference, std::uint32_t width, std::uint8_t* bgr) {
    plain::ColoursOfRow(luma, blueDifference, redDifference, width, bgr);
}

}  // namespace avx2
