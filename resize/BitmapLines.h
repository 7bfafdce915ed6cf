// The lines of a bitmap as the passes walk them, line 0 being `first` lines up from its bottom.
#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>

struct Lines {
    BYTE* bits;
    std::uint32_t pitch;

    Lines(FIBITMAP* bitmap, std::uint32_t first = 0)
        : bits(FreeImage_GetBits(bitmap)), pitch(FreeImage_GetPitch(bitmap)) {
        bits += static_cast<std::size_t>(first) * pitch;
    }
    BYTE* operator[](std::uint32_t line) const {
        return bits + static_cast<std::size_t>(line) * pitch;
    }
};
