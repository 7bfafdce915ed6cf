#include "loading/ReducedDecode.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kReductions[] = {8, 4, 2};
constexpr std::uint64_t kCoverEighths = 7;
// FreeImage reads the hint from 16 bits.
constexpr std::uint32_t kLargestHint = 0xFFFF;

}  // namespace

std::uint32_t ReducedDecodeSide(std::uint32_t width, std::uint32_t height, ReducedView view) {
    if (view.Empty() || width == 0 || height == 0) {
        return 0;
    }
    const std::uint64_t longest = std::max(width, height);
    // The fit's longest side, as a fraction over the picture's: the smaller of view / picture
    // along each side, never more than the picture itself.
    const double fit = std::min(
        {1.0, static_cast<double>(view.width) / width, static_cast<double>(view.height) / height});
    const double fitLongest = fit * static_cast<double>(longest);
    for (const std::uint32_t reduction : kReductions) {
        // libjpeg rounds a reduced side up.
        const std::uint64_t reduced = (longest + reduction - 1) / reduction;
        if (static_cast<double>(reduced * 8) >= fitLongest * kCoverEighths) {
            // FreeImage takes the largest reduction that the longest side over the hint reaches.
            const std::uint64_t hint = longest / reduction;
            return hint >= 1 && hint <= kLargestHint ? static_cast<std::uint32_t>(hint) : 0;
        }
    }
    return 0;
}
