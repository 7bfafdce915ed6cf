#include "loading/PictureBudget.h"

#include <limits>

namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kSaturated : product;
}

}  // namespace

std::uint64_t DecodedPitch(std::uint64_t width, std::uint64_t bpp) {
    const std::uint64_t bits = SaturatingMultiply(width, bpp);
    if (bits > kSaturated - 7 - 8 * 3) {
        return kSaturated;
    }
    return ((bits + 7) / 8 + 3) & ~std::uint64_t{3};
}

std::uint64_t DecodedPixelBytes(std::uint64_t width, std::uint64_t height, std::uint64_t bpp) {
    return SaturatingMultiply(DecodedPitch(width, bpp), height);
}

bool PictureBudget::Admits(std::uint64_t width, std::uint64_t height, std::uint64_t bpp) const {
    return SaturatingMultiply(width, height) <= maxPixels &&
           DecodedPixelBytes(width, height, bpp) <= maxPixelBytes;
}

std::uint64_t DecoderMemoryLimit(const PictureBudget& budget) {
    return budget.maxPixelBytes > kSaturated - kCodecAllowanceBytes
               ? kSaturated
               : budget.maxPixelBytes + kCodecAllowanceBytes;
}
