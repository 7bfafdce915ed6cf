/*
 * Works out the bytes a decoded picture needs and compares them with limits scaled to the
 * machine's memory. Products saturate, because a wrapped one could come out small enough for a
 * budget to admit.
 */
#include "loading/PictureBudget.h"

#include <unistd.h>

#include <algorithm>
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
    // Keeps the roundings below from wrapping when the bit count is close to the top of the range.
    if (bits > kSaturated - 7 - 8 * 3) {
        return kSaturated;
    }
    // Rounds bits up to bytes, then bytes up to a multiple of four: 5 pixels at 24 bpp are 120
    // bits, 15 bytes, a pitch of 16.
    return ((bits + 7) / 8 + 3) & ~std::uint64_t{3};
}

std::uint64_t DecodedPixelBytes(std::uint64_t width, std::uint64_t height, std::uint64_t bpp) {
    return SaturatingMultiply(DecodedPitch(width, bpp), height);
}

bool PictureBudget::Admits(std::uint64_t width, std::uint64_t height, std::uint64_t bpp) const {
    return SaturatingMultiply(width, height) <= maxPixels &&
           DecodedPixelBytes(width, height, bpp) <= maxPixelBytes;
}

PictureBudget MachinePictureBudget(std::uint64_t physicalBytes) {
    constexpr std::uint64_t kShare = 4;
    constexpr std::uint64_t kLargestPixelBytes = 4;
    PictureBudget budget;
    budget.maxPixelBytes = std::max(PictureBudget::kDefaultPixelBytes, physicalBytes / kShare);
    // Uses the byte limit after its floor: 16 GiB of memory gives 4 GiB and 1,073,741,824 pixels,
    // while 2 GiB gives 1 GiB and 268,435,456.
    budget.maxPixels =
        std::max(PictureBudget::kDefaultPixels, budget.maxPixelBytes / kLargestPixelBytes);
    return budget;
}

PictureBudget MachinePictureBudget() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 on failure, which the casts would turn into an enormous size.
    if (pages <= 0 || pageSize <= 0) {
        return {};
    }
    return MachinePictureBudget(SaturatingMultiply(static_cast<std::uint64_t>(pages),
                                                   static_cast<std::uint64_t>(pageSize)));
}

std::uint64_t DecoderMemoryLimit(const PictureBudget& budget) {
    return budget.maxPixelBytes > kSaturated - kCodecAllowanceBytes
               ? kSaturated
               : budget.maxPixelBytes + kCodecAllowanceBytes;
}
