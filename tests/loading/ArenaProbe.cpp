// korvel-arena-probe: the decoder's allocator in a program of its own, which touches memory
// just outside or just inside a block as its arguments say, or puts the allocator's calls
// through one behaviour. The test that runs it sees whether that ends as a fault or an abort;
// an exit status other than 0 names the first behaviour that did not hold.
#include "loading/decoder/AnswerArena.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kLarge = std::size_t{3} << 20;

void Fill(void* block, std::size_t size, unsigned seed) {
    auto* bytes = static_cast<unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(i * 31 + seed);
    }
}

bool Holds(const void* block, std::size_t size, unsigned seed) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != static_cast<unsigned char>(i * 31 + seed)) {
            return false;
        }
    }
    return true;
}

bool Aligned(const void* block, std::size_t alignment) {
    return reinterpret_cast<std::uintptr_t>(block) % alignment == 0;
}

// Blocks of the C library from before the arena are freed and resized as they were.
int FromBeforeTheArena(void* const* early, const std::size_t* sizes) {
    for (int i = 0; i < 3; ++i) {
        if (!Holds(early[i], sizes[i], 7) || malloc_usable_size(early[i]) < sizes[i]) {
            return 10 + i;
        }
    }
    std::free(early[0]);
    void* grown = std::realloc(early[1], 9000);
    if (!grown || !Holds(grown, sizes[1], 7) || malloc_usable_size(grown) != 9000) {
        return 13;
    }
    std::free(grown);
    void* large = std::realloc(early[2], kLarge);
    if (!large || !Holds(large, sizes[2], 7) || !AnswerFileOffsetOf(large)) {
        return 14;
    }
    std::free(large);
    return 0;
}

// Content survives every move between sizes, guarded and arena blocks alike.
int ResizedAcrossSizes() {
    const std::size_t steps[] = {1, 24, 25, 4000, 100, kLarge, kLarge + 7, 3000, 0, 17};
    void* block = std::malloc(steps[0]);
    Fill(block, steps[0], 3);
    for (std::size_t i = 1; i < std::size(steps); ++i) {
        const std::size_t kept = std::min(steps[i - 1], steps[i]);
        block = std::realloc(block, steps[i]);
        if (!block || !Holds(block, kept, 3)) {
            return 20 + static_cast<int>(i);
        }
        Fill(block, steps[i], 3);
        if (!AnswerFileOffsetOf(block) && malloc_usable_size(block) != steps[i]) {
            return 40 + static_cast<int>(i);
        }
    }
    std::free(block);
    return 0;
}

// Each aligned allocator keeps its alignment and its block's size with the guard behind it.
int AlignedBlocks() {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (std::size_t alignment = 8; alignment <= page; alignment *= 2) {
        for (const std::size_t size : {std::size_t{0}, std::size_t{1}, alignment + 3}) {
            void* blocks[3] = {memalign(alignment, size), std::aligned_alloc(alignment, size),
                               nullptr};
            if (posix_memalign(&blocks[2], alignment, size) != 0) {
                return 50;
            }
            for (void* block : blocks) {
                if (!block || !Aligned(block, alignment) || malloc_usable_size(block) != size) {
                    return 51;
                }
                Fill(block, size, 5);
                block = std::realloc(block, size + 100);
                if (!block || !Holds(block, size, 5) || !Aligned(block, 16)) {
                    return 52;
                }
                std::free(block);
            }
        }
    }
    void* paged = valloc(10);
    if (!paged || !Aligned(paged, page) || malloc_usable_size(paged) != 10) {
        return 53;
    }
    std::free(paged);
    return 0;
}

// A cleared block reads as zeros up to its size, and no further.
int ClearedBlocks() {
    for (const std::size_t count : {1, 7, 1000}) {
        auto* block = static_cast<unsigned char*>(std::calloc(count, 3));
        if (!block || malloc_usable_size(block) != count * 3) {
            return 60;
        }
        for (std::size_t i = 0; i < count * 3; ++i) {
            if (block[i] != 0) {
                return 61;
            }
        }
        std::free(block);
    }
    return 0;
}

bool LargeBlockInFile() {
    void* block = std::malloc(kLarge);
    if (!block) {
        return false;
    }
    Fill(block, 1, 0);
    const bool inFile = AnswerFileOffsetOf(block).has_value();
    std::free(block);
    return inFile;
}

// Large blocks of a scratch scope are the thread's own memory, zeroed, kept as written across a
// move, and no part of the answer file; another thread's meanwhile, and this one's after, are.
int ScratchBlocks(int file) {
    struct stat before {};
    fstat(file, &before);
    std::optional<ScratchAllocations> scratch(std::in_place);
    auto* block = static_cast<unsigned char*>(std::malloc(kLarge));
    if (!block || AnswerFileOffsetOf(block) || malloc_usable_size(block) < kLarge) {
        return 70;
    }
    for (std::size_t i = 0; i < kLarge; i += 4096) {
        if (block[i] != 0) {
            return 71;
        }
    }
    Fill(block, kLarge, 9);
    block = static_cast<unsigned char*>(std::realloc(block, 2 * kLarge));
    if (!block || AnswerFileOffsetOf(block) || !Holds(block, kLarge, 9)) {
        return 72;
    }
    struct stat after {};
    fstat(file, &after);
    if (after.st_size != before.st_size) {
        return 74;
    }
    bool otherInFile = false;
    std::thread other([&otherInFile] { otherInFile = LargeBlockInFile(); });
    other.join();
    std::free(block);
    scratch.reset();
    const bool afterInFile = LargeBlockInFile();
    return otherInFile && afterInFile ? 0 : 73;
}

// Once the answer's mappings are released the file can be sealed against writes, and it still
// holds what was written through them; a late free of the block is harmless.
int ReleasedMappings(int file) {
    void* block = std::malloc(kLarge);
    const std::optional<std::uint64_t> offset = AnswerFileOffsetOf(block);
    if (!offset) {
        return 80;
    }
    Fill(block, kLarge, 11);
    if (fcntl(file, F_ADD_SEALS, F_SEAL_WRITE) == 0) {
        return 81;
    }
    ReleaseAnswerMappings();
    if (fcntl(file, F_ADD_SEALS, F_SEAL_WRITE) != 0) {
        return 82;
    }
    std::vector<unsigned char> read(kLarge);
    if (pread(file, read.data(), kLarge, static_cast<off_t>(*offset)) !=
            static_cast<ssize_t>(kLarge) ||
        !Holds(read.data(), kLarge, 11)) {
        return 83;
    }
    std::free(block);
    return 0;
}

// Writes `past` bytes after the end of a small block, then hands it back as `how` says.
int Overrun(std::string_view how, std::size_t size, std::size_t past) {
    void* block = how == "aligned-free" ? std::aligned_alloc(64, size) : std::malloc(size);
    if (!block || AnswerFileOffsetOf(block)) {
        return 3;
    }
    std::memset(static_cast<char*>(block) + size, 0, past);
    if (how == "free" || how == "aligned-free") {
        std::free(block);
    } else if (how == "realloc") {
        block = std::realloc(block, size + 1);
    } else if (how == "check") {
        CheckBlockGuard(block);
    } else {
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    const std::size_t sizes[] = {40, 5000, 700};
    void* early[] = {std::malloc(sizes[0]), std::malloc(sizes[1]), memalign(64, sizes[2])};
    for (int i = 0; i < 3; ++i) {
        Fill(early[i], sizes[i], 7);
    }
    const int file = memfd_create("probe-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (file < 0) {
        return 2;
    }
    StartAnswerArena(file, 0);
    std::string_view where = argv[1];
    const std::size_t size = std::strtoul(argv[2], nullptr, 10);
    if (argc == 4) {
        return Overrun(where, size, std::strtoul(argv[3], nullptr, 10));
    }
    if (where == "early") {
        return FromBeforeTheArena(early, sizes);
    }
    if (where == "resized") {
        return ResizedAcrossSizes();
    }
    if (where == "aligned") {
        return AlignedBlocks();
    }
    if (where == "cleared") {
        return ClearedBlocks();
    }
    if (where == "scratch") {
        return ScratchBlocks(file);
    }
    if (where == "released") {
        return ReleasedMappings(file);
    }
    // A touch of a scratch block: "scratch-" and one of the touches below.
    const bool scratch = where.starts_with("scratch-");
    where.remove_prefix(scratch ? std::string_view("scratch-").size() : 0);
    std::optional<ScratchAllocations> scope;
    if (scratch) {
        scope.emplace();
    }
    auto* volatile block = static_cast<unsigned char*>(std::malloc(size));
    if (!block || AnswerFileOffsetOf(block).has_value() == scratch) {
        return 3;
    }
    if (where == "last") {
        block[size - 1] = 1;
    } else if (where == "after") {
        block[size + 15] = 1;
    } else if (where == "before") {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        block[-static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(block) % page) - 1] = 1;
    } else if (where == "freed") {
        std::free(block);
        block[0] = 1;
    } else {
        return 2;
    }
    return 0;
}
