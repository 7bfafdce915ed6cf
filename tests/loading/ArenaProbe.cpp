// korvel-arena-probe: the decoder's allocator in a program of its own, which touches memory
// just outside or just inside a large block as its argument says. The test that runs it sees
// whether that ends as a fault.
#include "loading/decoder/AnswerArena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const int file = memfd_create("probe-answer", MFD_CLOEXEC);
    if (file < 0) {
        return 2;
    }
    StartAnswerArena(file, 0);
    const std::size_t size = std::strtoul(argv[2], nullptr, 10);
    auto* volatile block = static_cast<unsigned char*>(std::malloc(size));
    if (!block || !AnswerFileOffsetOf(block)) {
        return 3;
    }
    const std::string_view where = argv[1];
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
