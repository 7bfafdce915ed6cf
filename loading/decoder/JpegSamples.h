// The three steps that turn a JPEG's coefficients into pixels, with the arithmetic of libjpeg's
// accurate decode (its integer inverse transform, its smooth chroma upsampling and its
// YCbCr-to-RGB tables), so that a picture reconstructed here is the picture FreeImage's
// JPEG_ACCURATE load gives, byte for byte.
//
// Each step has a plain version and an AVX2 one behind the one instruction-set switch
// (kernels/InstructionSet.h); both compute the same bytes. Inputs are never read past what the
// comments name, and nothing is written past the outputs they name.
#pragma once

#include <cstddef>
#include <cstdint>

// A row of `count` 8 × 8 blocks, 64 coefficients each in natural order, times their
// quantization steps, through the inverse transform in 32-bit integers, each sample limited to
// 0..255 after the level shift of 128. Writes 8 rows of 8 × `count` samples, `stride` bytes
// apart.
void InverseTransformBlocks(const std::int16_t* coefficients, std::uint32_t count,
                            const std::uint16_t* steps, std::uint8_t* samples,
                            std::ptrdiff_t stride);

// Chroma of half the width, made whole: `width` samples (at least 3) become 2 × `width`, each
// three quarters of its nearer sample and a quarter of the further one, the two ends kept.
void WidenRow(const std::uint8_t* row, std::uint32_t width, std::uint8_t* wide);

// Chroma of half the width and half the height, made whole: one output row from the sample row
// it lies in (`near`) and the one on its side (`far`), `width` samples each (at least 3), as
// three quarters and a quarter down, then across. Writes 2 × `width` samples.
void WidenRowPair(const std::uint8_t* near, const std::uint8_t* far, std::uint32_t width,
                  std::uint8_t* wide);

// `width` pixels of luma and chroma as blue, green, red bytes.
void ColoursOfRow(const std::uint8_t* luma, const std::uint8_t* blueDifference,
                  const std::uint8_t* redDifference, std::uint32_t width, std::uint8_t* bgr);

// The versions behind the switch, for the tests that compare them.
namespace plain {
// The edge rule of the two widenings: the first two and the last two outputs, which every set
// writes this way; the vectors write everything between.
void WidenEnds(const std::uint8_t* row, std::uint32_t width, std::uint8_t* wide);
void WidenPairEnds(const std::uint8_t* near, const std::uint8_t* far, std::uint32_t width,
                   std::uint8_t* wide);
void InverseTransformBlocks(const std::int16_t* coefficients, std::uint32_t count,
                            const std::uint16_t* steps, std::uint8_t* samples,
                            std::ptrdiff_t stride);
void WidenRow(const std::uint8_t* row, std::uint32_t width, std::uint8_t* wide);
void WidenRowPair(const std::uint8_t* near, const std::uint8_t* far, std::uint32_t width,
                  std::uint8_t* wide);
void ColoursOfRow(const std::uint8_t* luma, const std::uint8_t* blueDifference,
                  const std::uint8_t* redDifference, std::uint32_t width, std::uint8_t* bgr);
}  // namespace plain

namespace avx2 {
void InverseTransformBlocks(const std::int16_t* coefficients, std::uint32_t count,
                            const std::uint16_t* steps, std::uint8_t* samples,
                            std::ptrdiff_t stride);
void WidenRow(const std::uint8_t* row, std::uint32_t width, std::uint8_t* wide);
void WidenRowPair(const std::uint8_t* near, const std::uint8_t* far, std::uint32_t width,
                  std::uint8_t* wide);
void ColoursOfRow(const std::uint8_t* luma, const std::uint8_t* blueDifference,
                  const std::uint8_t* redDifference, std::uint32_t width, std::uint8_t* bgr);
}  // namespace avx2
