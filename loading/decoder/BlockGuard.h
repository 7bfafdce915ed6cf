// The guard after each small block the decoder's allocator hands out once its arena has started,
// and the header before it that says where the guard is. A run past the end of the block
// damages the guard; free, realloc and the answer's own check then end the decoder.
//
// Layout, with the C library's block at `base` and the caller's block at `block`:
//   base ... | size | tag | block: size bytes | guard: 8 bytes |
//              block - 16   block               block + size
// The lead from base to block is 16 for malloc, so the block keeps the library's alignment of
// 16; for an alignment A above that it is A, and the block keeps A.
//
// The tag tells these blocks from those the C library handed out before the arena started,
// which have no header; it cannot match one of those by chance:
//   The word before a C library block is its chunk's size field: a size no larger than
//   PTRDIFF_MAX with flags in its three low bits, so its top bit is clear. A tag is
//   kTagMagic ^ size ^ log2(lead) with size < 2^62 and log2(lead) < 64: kTagMagic's top bit is
//   set and the other two terms leave it alone, so a tag's top bit is always set.
// The top bit alone decides; the rest of the tag checks the header itself: a damaged size or
// tag gives a log2(lead) inside [4, 63] with a chance of 60 in 2^64, below 2^-58.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace block_guard {

constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kGuardBytes = 8;
constexpr std::size_t kExtraBytes = kHeaderBytes + kGuardBytes;
// The largest size a header holds, far above any block the address space could take.
constexpr std::size_t kLargestSize = std::size_t{1} << 62;

constexpr std::uint64_t kTagMagic = 0xC5A3'96E1'4B87'D200;
// No byte is 0x00 or 0xFF, the bytes a run of pixels or of cleared memory writes most.
constexpr std::uint64_t kGuard = 0x9E37'79B9'7F4A'7C15;

static_assert(kTagMagic >> 63 == 1 && (kTagMagic & 63) == 0);

struct Guarded {
    void* base;
    std::size_t size;
};

inline std::uint64_t LoadWord(const void* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

inline void StoreWord(void* at, std::uint64_t word) {
    std::memcpy(at, &word, sizeof word);
}

// Writes header and guard into `base`, which has room for lead + size + kGuardBytes; returns the
// caller's block. `lead` is a power of two, at least kHeaderBytes.
inline void* Guard(void* base, std::size_t lead, std::size_t size) {
    char* block = static_cast<char*>(base) + lead;
    StoreWord(block - 16, size);
    StoreWord(block - 8, kTagMagic ^ size ^ static_cast<std::uint64_t>(std::countr_zero(lead)));
    StoreWord(block + size, kGuard);
    return block;
}

// Whether `block` has a header: false for a block of the C library from before the arena.
inline bool HasHeader(const void* block) {
    return LoadWord(static_cast<const char*>(block) - 8) >> 63 == 1;
}

// The C library block under a guarded `block`, once its header and guard are found whole;
// otherwise the decoder aborts, which the loader reports as a crash.
inline Guarded Check(const void* block) {
    const char* at = static_cast<const char*>(block);
    const std::uint64_t size = LoadWord(at - 16);
    const std::uint64_t shift = LoadWord(at - 8) ^ kTagMagic ^ size;
    if (size >= kLargestSize || shift < 4 || shift > 63 || LoadWord(at + size) != kGuard) {
        std::abort();
    }
    return {const_cast<char*>(at) - (std::size_t{1} << shift), static_cast<std::size_t>(size)};
}

}  // namespace block_guard
