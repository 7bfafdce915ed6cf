/*
 * Positions grow with i, so the entries never decrease, and callers find repeated rows or columns
 * by comparing neighbours.
 */
#include "scalers/NearestMap.h"

#include <algorithm>

std::vector<std::uint32_t> MakeNearestMap(std::uint32_t sourceSize, std::uint32_t scaledSize,
                                          std::uint32_t first, std::uint32_t count,
                                          std::uint32_t limit) {
    std::vector<std::uint32_t> map(count);
    const double ratio = static_cast<double>(sourceSize) / static_cast<double>(scaledSize);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Enlarging 2 to 8, position 7 gives 7 * 0.25 + 0.5 = 2.25, so 2, which a limit of 1 pulls
        // back inside.
        const double position = static_cast<double>(first + i) * ratio + 0.5;
        map[i] = std::min(static_cast<std::uint32_t>(position), limit);
    }
    return map;
}
