// Feeds the loader's reader of the decoder's answer with answers a subverted decoder could send.
//
// An input whose first byte is odd is laid over a well-formed answer, so that mutations of the
// header meet real messages, palette and pixels; any other input is the whole answer.
#include "loading/DecodedPicture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

// Small, so that a header the fuzzer makes consistent cannot exhaust the fuzzer's memory.
const PictureBudget kFuzzBudget{.maxPixelBytes = 16 << 20, .maxPixels = 4'000'000};

void WriteWellFormedAnswer(int descriptor) {
    FIBITMAP* picture = FreeImage_Allocate(3, 2, 8);
    BYTE table[2] = {0, 255};
    FreeImage_SetTransparencyTable(picture, table, 2);
    DecodedPictureWriter writer(descriptor);
    writer.Begin();
    writer.AddMessage(FIF_PNG, "a message");
    writer.FinishPicture(picture);
    FreeImage_Unload(picture);
}

}  // namespace

// The reader seals each answer it reads, so every input gets a file of its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int descriptor = memfd_create("fuzzed-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (descriptor < 0) {
        return 0;
    }
    const bool overlay = size > 0 && (data[0] & 1) != 0;
    if (overlay) {
        WriteWellFormedAnswer(descriptor);
        ++data;
        --size;
    }
    if (size == 0 || pwrite(descriptor, data, size, 0) == static_cast<ssize_t>(size)) {
        ReadDecodedPicture(descriptor, kFuzzBudget);
    }
    close(descriptor);
    return 0;
}
