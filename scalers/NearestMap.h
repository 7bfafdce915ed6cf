// Source positions for a run of scaled-picture positions, as the nearest-neighbour and lowpass
// scalers place them: entry i is min(trunc((first + i) * ratio + 0.5), limit) with
// ratio = source size / scaled size, taken once in double precision. Only the positions that
// a window shows are mapped, so a huge zoom costs no more than its window.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::uint32_t> MakeNearestMap(std::uint32_t sourceSize, std::uint32_t scaledSize,
                                          std::uint32_t first, std::uint32_t count,
                                          std::uint32_t limit);
