// The block shuffles of PixelGather, on x86 compiled for AVX2 like the area kernels; elsewhere
// no block is ever planned.
#include "scalers/PixelGather.h"

#include "kernels/InstructionSet.h"

#if KORVEL_X86

#include <immintrin.h>

// Each step writes 16 bytes but advances by blockBytes. With 15, the extra byte falls on the next
// block's first pixel and is overwritten there, or by the single copies that follow the last
// block.
KORVEL_AVX2 void GatherBlocksVector(const BYTE* row, const std::uint32_t* sources,
                                    const std::array<std::uint8_t, 16>* shuffles,
                                    std::size_t blocks, unsigned blockBytes,
                                    std::uint32_t fourthByte, BYTE* target) {
    const __m128i fourth = _mm_set1_epi32(static_cast<int>(fourthByte));
    for (std::size_t k = 0; k < blocks; ++k, target += blockBytes) {
        // Unaligned load of 16 bytes, which the plan has checked against the readable length.
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + sources[k]));
        const __m128i shuffle =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffles[k].data()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target),
                         _mm_or_si128(_mm_shuffle_epi8(bytes, shuffle), fourth));
    }
}

#else

// Gives PixelGather::Draw something to link to; it is called only when blocks exist.
void GatherBlocksVector(const BYTE*, const std::uint32_t*, const std::array<std::uint8_t, 16>*,
                        std::size_t, unsigned, std::uint32_t, BYTE*) {}

#endif
