#include "loading/decoder/AnswerArena.h"

#include "loading/decoder/BlockGuard.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

// What malloc promises of every block: room for any fundamental type.
constexpr std::size_t kBlockAlignment = alignof(std::max_align_t);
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

// ---- the limit ----------------------------------------------------------------------------

// The C library's own answer for its blocks; found before the limit applies, since looking it
// up allocates.
using UsableSize = std::size_t (*)(void*);
std::atomic<UsableSize> libraryUsableSize{nullptr};

std::atomic<std::uint64_t> heldBytes{0};
std::atomic<std::uint64_t> limitBytes{UINT64_MAX};
std::atomic<std::uint64_t> reportedBytes{0};
std::uint64_t reportStep = UINT64_MAX;
void (*reportGrowth)(std::uint64_t) = nullptr;
std::atomic<bool> refused{false};

// Counts `bytes` as held unless that would pass the limit.
bool Reserve(std::size_t bytes) {
    const std::uint64_t limit = limitBytes.load(std::memory_order_relaxed);
    std::uint64_t held = heldBytes.load(std::memory_order_relaxed);
    do {
        if (bytes > limit || held > limit - bytes) {
            refused.store(true);
            errno = ENOMEM;
            return false;
        }
    } while (!heldBytes.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    held += bytes;
    std::uint64_t reported = reportedBytes.load(std::memory_order_relaxed);
    while (reportGrowth && held > reported && held - reported >= reportStep) {
        if (reportedBytes.compare_exchange_weak(reported, held, std::memory_order_relaxed)) {
            reportGrowth(held);
            break;
        }
    }
    return true;
}

// Blocks from before the limit were never counted: what they give back is not taken below zero.
void Release(std::size_t bytes) {
    std::uint64_t held = heldBytes.load(std::memory_order_relaxed);
    while (!heldBytes.compare_exchange_weak(held, held > bytes ? held - bytes : 0,
                                            std::memory_order_relaxed)) {
    }
}

std::size_t LibraryUsableSize(void* block) {
    const UsableSize usable = libraryUsableSize.load(std::memory_order_relaxed);
    return block && usable ? usable(block) : 0;
}

// A C library block is counted as the size the library gave it, the size free gives back.
void* CountedLibraryBlock(void* block, std::size_t asked) {
    if (!block) {
        Release(asked);
        return nullptr;
    }
    const std::size_t usable = LibraryUsableSize(block);
    if (usable > asked) {
        heldBytes.fetch_add(usable - asked, std::memory_order_relaxed);
    } else {
        Release(asked - usable);
    }
    return block;
}

// ---- the arena ----------------------------------------------------------------------------

struct Block {
    std::uintptr_t start;  // the first page mapped from the file
    std::size_t length;    // whole pages
    std::uint64_t offset;
    bool kept;
    // A scratch block is no part of the file; its reservation, guard pages and alignment
    // included, is unmapped with it.
    bool scratch;
    std::uintptr_t reserved;
    std::size_t reservedLength;
};

// Huge pages back only whole, aligned 2 MiB spans of a mapping.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

thread_local bool scratchOnThisThread = false;

// FreeImage's readers may allocate on threads of their own.
std::mutex arenaMutex;
int arenaFile = -1;
std::uint64_t nextOffset = 0;
Block blocks[kMaxBlocks];
std::size_t blockCount = 0;

std::size_t PageSize() {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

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
// An inaccessible page on each side turns a run off either end of the block into a fault.
void* MapBlock(std::size_t size) {
    const std::size_t page = PageSize();
    if (arenaFile < 0 || blockCount == kMaxBlocks || size > SIZE_MAX - 3 * page) {
        return nullptr;
    }
    const std::size_t length = (size + page - 1) & ~(page - 1);
    const std::uint64_t end = nextOffset + length;
    if (end < nextOffset || ftruncate(arenaFile, static_cast<off_t>(end)) != 0) {
        return nullptr;
    }
    void* reserved = mmap(nullptr, length + 2 * page, PROT_NONE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
        return nullptr;
    }
    void* address = mmap(static_cast<char*>(reserved) + page, length, PROT_READ | PROT_WRITE,
                         MAP_SHARED | MAP_FIXED, arenaFile, static_cast<off_t>(nextOffset));
    if (address == MAP_FAILED) {
        munmap(reserved, length + 2 * page);
        return nullptr;
    }
    blocks[blockCount++] = {
        reinterpret_cast<std::uintptr_t>(address),  length,           nextOffset, false, false,
        reinterpret_cast<std::uintptr_t>(reserved), length + 2 * page};
    nextOffset = end;
    return address;
}

// Scratch starts on a huge page's boundary, with the same guard pages as the file's blocks.
void* MapScratchBlock(std::size_t size) {
    const std::size_t page = PageSize();
    if (blockCount == kMaxBlocks || size > SIZE_MAX - 2 * page - 2 * kHugePage) {
        return nullptr;
    }
    const std::size_t length = (size + page - 1) & ~(page - 1);
    const std::size_t reservedLength = length + 2 * page + kHugePage;
    void* reserved = mmap(nullptr, reservedLength, PROT_NONE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
        return nullptr;
    }
    const auto base = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t start = (base + page + kHugePage - 1) & ~(kHugePage - 1);
    void* address = reinterpret_cast<void*>(start);
    if (mprotect(address, length, PROT_READ | PROT_WRITE) != 0) {
        munmap(reserved, reservedLength);
        return nullptr;
    }
    madvise(address, length, MADV_HUGEPAGE);
    blocks[blockCount++] = {start, length, 0, false, true, base, reservedLength};
    return address;
}

void UnmapBlock(Block* block) {
    munmap(reinterpret_cast<void*>(block->reserved), block->reservedLength);
    if (!block->scratch) {
        fallocate(arenaFile, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                  static_cast<off_t>(block->offset), static_cast<off_t>(block->length));
    }
    Release(block->length);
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

// The block ends where its pages end, so that the guard page follows its last byte as closely
// as the alignment allows. The pages are filled outside the lock: the helper threads allocate
// and free as they start and end.
void* AllocateLarge(std::size_t size, bool scratch, bool filled) {
    const std::size_t page = PageSize();
    if (size > SIZE_MAX - 3 * page || !Reserve((size + page - 1) & ~(page - 1))) {
        return nullptr;
    }
    void* block = nullptr;
    std::size_t length = 0;
    {
        std::lock_guard lock(arenaMutex);
        block = scratch ? MapScratchBlock(size) : MapBlock(size);
        length = block ? blocks[blockCount - 1].length : 0;
    }
    if (!block) {
        Release((size + page - 1) & ~(page - 1));
        return nullptr;
    }
    if (!scratch && filled) {
        Populate(block, length);
    }
    return static_cast<char*>(block) + ((length - size) & ~(kBlockAlignment - 1));
}

// The length of the arena block at `address`, or 0 when the C library owns it.
std::size_t ArenaLength(const void* address) {
    std::lock_guard lock(arenaMutex);
    const Block* block = FindBlock(address);
    return block ? block->length - (reinterpret_cast<std::uintptr_t>(address) - block->start) : 0;
}

// ---- the C library's blocks ---------------------------------------------------------------

// Set once the arena starts: from then on every C library block has a header and a guard.
std::atomic<bool> guarding{false};

// The largest alignment a guarded block takes; memalign refuses any larger.
constexpr std::size_t kLargestAlignment = std::size_t{1} << 30;
static_assert(block_guard::kHeaderBytes % kBlockAlignment == 0);

void* LibraryAllocate(std::size_t alignment, std::size_t bytes, bool cleared) {
    if (alignment > kBlockAlignment) {
        return __libc_memalign(alignment, bytes);
    }
    return cleared ? __libc_calloc(1, bytes) : __libc_malloc(bytes);
}

// A C library block of `size` bytes at `alignment`, guarded once the arena has started. A
// cleared block reads as zeros; its guard is written over the library's.
void* LibraryBlock(std::size_t size, std::size_t alignment, bool cleared) {
    if (!guarding.load(std::memory_order_relaxed)) {
        if (!Reserve(size)) {
            return nullptr;
        }
        return CountedLibraryBlock(LibraryAllocate(alignment, size, cleared), size);
    }
    if (alignment > kLargestAlignment || size >= block_guard::kLargestSize) {
        errno = ENOMEM;
        return nullptr;
    }
    const std::size_t lead = std::max(block_guard::kHeaderBytes, std::bit_ceil(alignment));
    const std::size_t bytes = lead + size + block_guard::kGuardBytes;
    if (!Reserve(bytes)) {
        return nullptr;
    }
    void* base = CountedLibraryBlock(LibraryAllocate(lead, bytes, cleared), bytes);
    return base ? block_guard::Guard(base, lead, size) : nullptr;
}

// The C library's own block under `block`, whose guard is found whole first.
void* LibraryBase(void* block) {
    if (guarding.load(std::memory_order_relaxed) && block_guard::HasHeader(block)) {
        return block_guard::Check(block).base;
    }
    return block;
}

// The C library's realloc of its own block `base`, counted against the limit.
void* ResizedLibraryBlock(void* base, std::size_t bytes) {
    const std::size_t before = LibraryUsableSize(base);
    if (!Reserve(bytes)) {
        return nullptr;
    }
    void* moved = __libc_realloc(base, bytes);
    if (moved) {
        Release(before);
    }
    return CountedLibraryBlock(moved, bytes);
}

// A new block for `size` bytes that takes the first `kept` bytes of `block`, which is freed.
void* Moved(void* block, std::size_t kept, std::size_t size) {
    void* moved = ::malloc(size);
    if (moved) {
        std::memcpy(moved, block, std::min(size, kept));
        ::free(block);
    }
    return moved;
}

}  // namespace

void StartAnswerArena(int descriptor, std::uint64_t firstOffset) {
    libraryUsableSize.store(reinterpret_cast<UsableSize>(dlsym(RTLD_NEXT, "malloc_usable_size")));
    std::lock_guard lock(arenaMutex);
    arenaFile = descriptor;
    nextOffset = firstOffset;
    guarding.store(true);
}

void ReleaseAnswerMappings() {
    std::lock_guard lock(arenaMutex);
    for (std::size_t i = 0; i < blockCount; ++i) {
        if (!blocks[i].scratch) {
            mmap(reinterpret_cast<void*>(blocks[i].start), blocks[i].length, PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
        }
    }
    arenaFile = -1;
}

void CheckBlockGuard(const void* block) {
    if (block && ArenaLength(block) == 0) {
        LibraryBase(const_cast<void*>(block));
    }
}

void LimitAllocations(std::uint64_t limit, std::uint64_t step, void (*grew)(std::uint64_t)) {
    reportStep = step;
    reportGrowth = grew;
    limitBytes.store(limit);
}

bool AllocationRefused() {
    return refused.load();
}

void* AllocateInAnswerFile(std::size_t size, bool filled) {
    return AllocateLarge(size == 0 ? 1 : size, false, filled);
}

std::optional<std::uint64_t> AnswerFileOffsetOf(const void* address) {
    std::lock_guard lock(arenaMutex);
    const Block* block = FindBlock(address);
    if (!block || block->scratch) {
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

ScratchAllocations::ScratchAllocations() {
    scratchOnThisThread = true;
}

ScratchAllocations::~ScratchAllocations() {
    scratchOnThisThread = false;
}

extern "C" {

void* malloc(std::size_t size) {
    if (size >= kArenaThreshold) {
        if (void* block = AllocateLarge(size, scratchOnThisThread, true)) {
            return block;
        }
    }
    return LibraryBlock(size, kBlockAlignment, false);
}

void* calloc(std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    if (bytes >= kArenaThreshold) {
        if (void* block = AllocateLarge(bytes, scratchOnThisThread, true)) {
            return block;
        }
    }
    return LibraryBlock(bytes, kBlockAlignment, true);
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
    void* base = LibraryBase(block);
    Release(LibraryUsableSize(base));
    __libc_free(base);
}

// A block stays with whoever allocated it while it fits; an arena block that grows moves, and
// so do a block from before the arena, which gains a guard, and an aligned one.
void* realloc(void* block, std::size_t size) {
    if (!block) {
        return malloc(size);
    }
    if (const std::size_t length = ArenaLength(block)) {
        return size <= length ? block : Moved(block, length, size);
    }
    if (!guarding.load(std::memory_order_relaxed)) {
        return ResizedLibraryBlock(block, size);
    }
    if (!block_guard::HasHeader(block)) {
        return Moved(block, LibraryUsableSize(block), size);
    }
    const block_guard::Guarded old = block_guard::Check(block);
    if (size >= kArenaThreshold || static_cast<char*>(block) - static_cast<char*>(old.base) !=
                                       static_cast<std::ptrdiff_t>(block_guard::kHeaderBytes)) {
        return Moved(block, old.size, size);
    }
    void* moved = ResizedLibraryBlock(old.base, size + block_guard::kExtraBytes);
    return moved ? block_guard::Guard(moved, block_guard::kHeaderBytes, size) : nullptr;
}

// Arena blocks start anywhere in their first page, so only the C library serves these; the
// limit counts them all the same.
void* memalign(std::size_t alignment, std::size_t size) {
    return LibraryBlock(size, alignment, false);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    void* block = memalign(alignment, size);
    if (!block) {
        return ENOMEM;
    }
    *result = block;
    return 0;
}

void* valloc(std::size_t size) {
    return memalign(PageSize(), size);
}

void* pvalloc(std::size_t size) {
    const std::size_t page = PageSize();
    return size > SIZE_MAX - page ? nullptr : memalign(page, (size + page - 1) & ~(page - 1));
}

// A guarded block is as large as it was asked to be: whoever writes past that writes the guard.
std::size_t malloc_usable_size(void* block) {
    if (!block) {
        return 0;
    }
    if (const std::size_t length = ArenaLength(block)) {
        return length;
    }
    if (guarding.load(std::memory_order_relaxed) && block_guard::HasHeader(block)) {
        return block_guard::Check(block).size;
    }
    return LibraryUsableSize(block);
}

}  // extern "C"
