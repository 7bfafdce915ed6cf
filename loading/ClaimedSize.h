// The size a picture file claims in its header, read without FreeImage, for the formats whose
// header-only read FreeImage lacks (JPEG 2000) or makes costly (a progressive JPEG's decodes
// every scan): the decoder refuses an over-budget picture before any of its pixels is decoded.
#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

struct ClaimedSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The depth of the bitmap FreeImage would make of it.
    std::uint32_t bpp = 0;
    bool operator==(const ClaimedSize&) const = default;
};

// Reads up to `size` bytes at `offset`; returns how many it read.
using HeaderReader = std::function<std::size_t(std::uint64_t offset, void* into, std::size_t size)>;

// Whether the format is one that ReadClaimedSize knows.
bool ReadsClaimedSize(FREE_IMAGE_FORMAT format);

// The size a JPEG, a JPEG 2000 codestream or a JP2 file claims, for a load with `flags`; none
// when the format is another or its header does not hold together.
std::optional<ClaimedSize> ReadClaimedSize(FREE_IMAGE_FORMAT format, int flags,
                                           const HeaderReader& read);
