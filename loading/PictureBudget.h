// How large a decoded picture may be before the viewer refuses to hold it.
//
// Shared by the decoder, which refuses before it decodes when the format tells the size from its
// header, and by the loader, which trusts no size the decoder sends back.
#pragma once

#include <cstdint>

struct PictureBudget {
    // What fits comfortably in any desktop's memory next to the viewer's canvases: the least
    // that the machine's budget allows.
    static constexpr std::uint64_t kDefaultPixelBytes = std::uint64_t{1} << 30;
    static constexpr std::uint64_t kDefaultPixels = 256'000'000;

    std::uint64_t maxPixelBytes = kDefaultPixelBytes;
    std::uint64_t maxPixels = kDefaultPixels;

    bool Admits(std::uint64_t width, std::uint64_t height, std::uint64_t bpp) const;
};

// The viewer's default: a quarter of the machine's physical memory for the pixels, and as many
// pixels as that holds at four bytes each, never less than the fixed defaults. A machine with
// room for a 300-megapixel photograph opens it; a header that claims more than the machine can
// hold is still refused before anything is decoded.
PictureBudget MachinePictureBudget(std::uint64_t physicalBytes);
// The same for this machine.
PictureBudget MachinePictureBudget();

constexpr std::uint64_t kBytesPerMiB = std::uint64_t{1} << 20;

// What the decoder's allocator lets the decoder hold beyond the pixel budget: the codecs' own
// tables and buffers, and a working copy of a picture of half the budget.
constexpr std::uint64_t kCodecAllowanceBytes = std::uint64_t{512} << 20;

// All the memory the decoder's allocator gives out for one picture.
std::uint64_t DecoderMemoryLimit(const PictureBudget& budget);
constexpr std::uint64_t kPixelsPerMegapixel = 1'000'000;

// FreeImage's row layout (rows start on 4-byte boundaries) in 64-bit arithmetic, because the
// sizes come from untrusted files. Saturates at UINT64_MAX instead of wrapping.
std::uint64_t DecodedPitch(std::uint64_t width, std::uint64_t bpp);
std::uint64_t DecodedPixelBytes(std::uint64_t width, std::uint64_t height, std::uint64_t bpp);
