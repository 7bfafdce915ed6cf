// Large allocations of the decoder come from its answer file, so that the picture FreeImage
// decodes is already where the loader maps it, and neither side copies the pixels.
//
// AnswerArena.cpp defines malloc, calloc, realloc, free, malloc_usable_size and the aligned
// allocators for this program alone: blocks of a megabyte or more are pages of the answer file
// (or private scratch, see ScratchAllocations),
// everything smaller is the C library's, with a guard after it once the arena has started
// (BlockGuard.h): free and realloc end the decoder when a run past the block has damaged it.
// Every block counts towards the limit that LimitAllocations sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// From now on, large blocks are taken from the file on `descriptor`, from `firstOffset` on.
// Before this call every allocation is the C library's.
void StartAnswerArena(int descriptor, std::uint64_t firstOffset);

// Ends the decoder, as free would, when the guard after `block`, which malloc handed out, is
// damaged. Blocks of the arena and from before it have none.
void CheckBlockGuard(const void* block);

// A block in the answer file whatever its size; null when the file cannot take it. Its pages
// are filled now unless `filled` is false: then they come as the block is first touched, or as
// the file is written where the block lies.
void* AllocateInAnswerFile(std::size_t size, bool filled = true);

// The file offset of `address` when it lies inside a live block of the arena.
std::optional<std::uint64_t> AnswerFileOffsetOf(const void* address);

// From now on free leaves the arena block that holds `address` in the file: it is the answer.
void KeepInAnswerFile(const void* address);

// From now on an allocation that would take the bytes held past `limitBytes` fails as out of
// memory would. Each time the bytes held first pass another `step`, `grew` is told how many
// there are; it may run on any thread that allocates.
void LimitAllocations(std::uint64_t limitBytes, std::uint64_t step, void (*grew)(std::uint64_t));

// Whether an allocation has been refused for the limit.
bool AllocationRefused();

// Maps the answer file's pages out of this process, the answer's among them; called last. The
// loader seals the file once it has waited for the decoder, which fails while a writable mapping
// of it is left, and one torn down with the process can outlast that wait: seen every time once
// threads of the decoder had run. The blocks stay reserved as inaccessible pages, so a late free
// finds them as before.
void ReleaseAnswerMappings();

// While one lives, the large blocks that malloc and calloc hand out on this thread are private
// memory, in huge pages where the system allows them: scratch that no answer holds, filled as
// it is first written rather than ahead. The limit counts them as any other block.
class ScratchAllocations {
  public:
    ScratchAllocations();
    ~ScratchAllocations();
    ScratchAllocations(const ScratchAllocations&) = delete;
    ScratchAllocations& operator=(const ScratchAllocations&) = delete;
};
