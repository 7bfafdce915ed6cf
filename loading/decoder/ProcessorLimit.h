// How much processor time the decoder may spend on a file.
//
// A small file never needs long: a floor of two seconds is about a hundred times what a
// small picture takes to decode, start-up included. The limit then grows with the work a
// file can honestly ask for, at rates several times slower than FreeImage's slowest reader on
// a sound picture: a second per 8 MiB of file and per 32 MiB of pixels claimed or held. It
// never passes the configured ceiling.
#pragma once

#include <algorithm>
#include <cstdint>

constexpr std::uint64_t kProcessorFloorSeconds = 2;
constexpr std::uint64_t kFileBytesPerSecond = std::uint64_t{8} << 20;
constexpr std::uint64_t kPixelBytesPerSecond = std::uint64_t{32} << 20;

constexpr std::uint64_t ProcessorSecondsFor(std::uint64_t fileBytes, std::uint64_t pixelBytes,
                                            std::uint64_t ceiling) {
    return std::min(ceiling, kProcessorFloorSeconds + fileBytes / kFileBytesPerSecond +
                                 pixelBytes / kPixelBytesPerSecond);
}
