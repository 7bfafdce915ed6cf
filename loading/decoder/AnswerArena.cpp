#include "loading/decoder/AnswerArena.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
}

namespace {

// Below this, the system calls of a block of its own cost more than the copy they save.
constexpr std::size_t kArenaThreshold = std::size_t{1} << 20;
// Large blocks are few (the picture, a decoder's whole-image buffers); past this many the C
// library takes them.
constexpr std::size_t kMaxBlocks = 256;

// Filling a block's pages is the largest cost of a large picture after its decode, and faults in
// one address space are handled in parallel: a helper thread for each slice of this size.
constexpr std::size_t kPopulateSlice = std::size_t{16} << 20;
constexpr unsigned kMaxPopulateThreads = 4;
constexpr std::size_t kHelperStack = std::size_t{64} << 10;

struct Block {
    std::uintptr_t start;
    std::size_t length;
    std::uint64_t offset;
    bool kept;
};

// FreeImage's readers may allocate on threads of their own.
std::mutex arenaMutex;
int arenaFile = -1;
std::uint64_t nextOffset = 0;
Block blocks[kMaxBlocks];
std::size_t blockCount = 0;

Block* FindBlock(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    for (std::size_t i = 0; i < blockCount; ++i) {
        if (at - blocks[i].start < blocks[i].length) {
            return &blocks[i];
        }
    }
    return nullptr;
}

// Each block has pages of the file of its own, never reused, so a fresh block reads as zeros.
void* MapBlock(std::size_t size) {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (arenaFile < 0 || blockCount == kMaxBlocks || size > SIZE_MAX - page) {
        return nullptr;
    }
    const std::size_t length = (size + page - 1) & ~(page - 1);
    const std::uint64_t end = nextOffset + length;
    if (end < nextOffset || ftruncate(arenaFile, static_cast<off_t>(end)) != 0) {
        return nullptr;
    }
    void* address = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, arenaFile,
                         static_cast<off_t>(nextOffset));
    if (address == MAP_FAILED) {
        return nullptr;
    }
    blocks[blockCount++] = {reinterpret_cast<std::uintptr_t>(address), length, nextOffset, false};
    nextOffset = end;
    return address;
}

void UnmapBlock(Block* block) {
    munmap(reinterpret_cast<void*>(block->start), block->length);
    fallocate(arenaFile, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
              static_cast<off_t>(block->offset), static_cast<off_t>(block->length));
    *block = blocks[--blockCount];
}

struct Slice {
    char* start;
    std::size_t length;
};

void* PopulateSlice(void* slice) {
    const auto* pages = static_cast<const Slice*>(slice);
    madvise(pages->start, pages->length, MADV_POPULATE_WRITE);
    return nullptr;
}

// FreeImage clears every bitmap it allocates: its pages are filled now, a few slices at once,
// instead of one fault at a time. Where a helper cannot start, this thread fills its slice too.
void Populate(void* address, std::size_t length) {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    static const auto processors =
        static_cast<unsigned>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    const unsigned threads = static_cast<unsigned>(std::clamp<std::size_t>(
        length / kPopulateSlice, 1, std::min(kMaxPopulateThreads, processors)));
    const std::size_t sliceLength = (length / threads + page - 1) & ~(page - 1);
    Slice slices[kMaxPopulateThreads];
    pthread_t helpers[kMaxPopulateThreads];
    bool started[kMaxPopulateThreads] = {};
    pthread_attr_t attributes;
    const bool haveAttributes = pthread_attr_init(&attributes) == 0;
    const bool attributesReady =
        haveAttributes && pthread_attr_setstacksize(&attributes, kHelperStack) == 0;
    for (unsigned i = 0; i < threads; ++i) {
        const std::size_t start = std::min(length, i * sliceLength);
        slices[i] = {static_cast<char*>(address) + start, std::min(sliceLength, length - start)};
        if (i > 0 && attributesReady) {
            started[i] = pthread_create(&helpers[i], &attributes, PopulateSlice, &slices[i]) == 0;
        }
    }
    PopulateSlice(&slices[0]);
    for (unsigned i = 1; i < threads; ++i) {
        if (started[i]) {
            pthread_join(helpers[i], nullptr);
        } else {
            PopulateSlice(&slices[i]);
        }
    }
    if (haveAttributes) {
        pthread_attr_destroy(&attributes);
    }
}

// The pages are filled outside the lock: the helper threads allocate and free as they start
// and end.
void* AllocateLarge(std::size_t size) {
    void* block = nullptr;
    std::size_t length = 0;
    {
        std::lock_guard lock(arenaMutex);
        block = MapBlock(size);
        length = block ? blocks[blockCount - 1].length : 0;
    }
    if (block) {
        Populate(block, length);
    }
    return block;
}

// The length of the arena block at `address`, or 0 when the C library owns it.
std::size_t ArenaLength(const void* address) {
    std::lock_guard lock(arenaMutex);
    const Block* block = FindBlock(address);
    return block ? block->length - (reinterpret_cast<std::uintptr_t>(address) - block->start) : 0;
}

}  // namespace

void StartAnswerArena(int descriptor, std::uint64_t firstOffset) {
    std::lock_guard lock(arenaMutex);
    arenaFile = descriptor;
    nextOffset = firstOffset;
}

void* AllocateInAnswerFile(std::size_t size) {
    return AllocateLarge(size == 0 ? 1 : size);
}

std::optional<std::uint64_t> AnswerFileOffsetOf(const void* address) {
    std::lock_guard lock(arenaMutex);
    const Block* block = FindBlock(address);
    if (!block) {
        return std::nullopt;
    }
    return block->offset + (reinterpret_cast<std::uintptr_t>(address) - block->start);
}

void KeepInAnswerFile(const void* address) {
    std::lock_guard lock(arenaMutex);
    if (Block* block = FindBlock(address)) {
        block->kept = true;
    }
}

extern "C" {

void* malloc(std::size_t size) {
    if (size >= kArenaThreshold) {
        if (void* block = AllocateLarge(size)) {
            return block;
        }
    }
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    if (bytes >= kArenaThreshold) {
        if (void* block = AllocateLarge(bytes)) {
            return block;
        }
    }
    return __libc_calloc(count, size);
}

void free(void* block) {
    if (!block) {
        return;
    }
    {
        std::lock_guard lock(arenaMutex);
        if (Block* found = FindBlock(block)) {
            if (!found->kept) {
                UnmapBlock(found);
            }
            return;
        }
    }
    __libc_free(block);
}

// A block stays with whoever allocated it while it fits; an arena block that grows moves.
void* realloc(void* block, std::size_t size) {
    const std::size_t length = block ? ArenaLength(block) : 0;
    if (length == 0) {
        return block ? __libc_realloc(block, size) : malloc(size);
    }
    if (size <= length) {
        return block;
    }
    void* moved = malloc(size);
    if (moved) {
        std::memcpy(moved, block, length);
        free(block);
    }
    return moved;
}

std::size_t malloc_usable_size(void* block) {
    if (!block) {
        return 0;
    }
    if (const std::size_t length = ArenaLength(block)) {
        return length;
    }
    using UsableSize = std::size_t (*)(void*);
    static const auto libraryUsableSize =
        reinterpret_cast<UsableSize>(dlsym(RTLD_NEXT, "malloc_usable_size"));
    return libraryUsableSize ? libraryUsableSize(block) : 0;
}

}  // extern "C"
