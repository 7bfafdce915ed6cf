/*
 * Sends each of the four reconstruction steps to its AVX2 or its plain version, asking RunsAvx2()
 * again on every call. One call covers a whole row of blocks or samples, so the choice is not
 * repeated per pixel. The arguments pass through unchanged and nothing is kept between calls.
 */
#include "loading/decoder/JpegSamples.h"

#include "kernels/InstructionSet.h"

void InverseTransformBlocks(const std::int16_t* coefficients, std::uint32_t count,
                            const std::uint16_t* steps, std::uint8_t* samples,
                            std::ptrdiff_t stride) {
    if (RunsAvx2()) {
        avx2::InverseTransformBlocks(coefficients, count, steps, samples, stride);
    } else {
        plain::InverseTransformBlocks(coefficients, count, steps, samples, stride);
    }
}

void WidenRow(const std::uint8_t* row, std::uint32_t width, std::uint8_t* wide) {
    // The width is not checked here: both ends read a neighbouring sample, so the caller must keep
    // to the header's minimum.
    if (RunsAvx2()) {
        avx2::WidenRow(row, width, wide);
    } else {
        plain::WidenRow(row, width, wide);
    }
}

void WidenRowPair(const std::uint8_t* near, const std::uint8_t* far, std::uint32_t width,
                  std::uint8_t* wide) {
    if (RunsAvx2()) {
        avx2::WidenRowPair(near, far, width, wide);
    } else {
        plain::WidenRowPair(near, far, width, wide);
    }
}

void ColoursOfRow(const std::uint8_t* luma, const std::uint8_t* blueDifference,
                  const std::uint8_t* redDifference, std::uint32_t width, std::uint8_t* bgr) {
    if (RunsAvx2()) {
        avx2::ColoursOfRow(luma, blueDifference, redDifference, width, bgr);
    } else {
        plain::ColoursOfRow(luma, blueDifference, redDifference, width, bgr);
    }
}
