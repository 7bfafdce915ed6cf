// Large allocations of the decoder come from its answer file, so that the picture FreeImage
// decodes is already where the loader maps it, and neither side copies the pixels.
//
// AnswerArena.cpp defines malloc, calloc, realloc, free and malloc_usable_size for this program
// alone: blocks of a megabyte or more are pages of the answer file, everything smaller is the C
// library's. The aligned allocators stay the C library's, whose blocks free hands back to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// From now on, large blocks are taken from the file on `descriptor`, from `firstOffset` on.
// Before this call every allocation is the C library's.
void StartAnswerArena(int descriptor, std::uint64_t firstOffset);

// A block in the answer file whatever its size; null when the file cannot take it.
void* AllocateInAnswerFile(std::size_t size);

// The file offset of `address` when it lies inside a live block of the arena.
std::optional<std::uint64_t> AnswerFileOffsetOf(const void* address);

// From now on free leaves the arena block that holds `address` in the file: it is the answer.
void KeepInAnswerFile(const void* address);
