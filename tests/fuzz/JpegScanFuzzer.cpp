// Feeds korvel's scan decoder and libjpeg the same JPEG, and stops at the first file that the
// decoder takes and libjpeg does not take cleanly or decodes otherwise.
//
// An input whose first byte is odd changes a well-formed file made here (4:2:0 with restart
// markers): its other bytes, in pairs, are a place past the scan's header and the byte put
// there; so mutations meet real coded data. Any other input is the whole file.
#include "ScanComparison.h"
#include "tests/support/JpegWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string WellFormed() {
    const JpegSettings settings{.width = 40, .height = 24, .restart = 2};
    return WrittenJpeg(settings, [](JDIMENSION x, JDIMENSION y, JDIMENSION channel) {
        const JDIMENSION samples[3] = {x * 6 + (x * y * 37) % 50, y * 10, (x + y) * 5};
        return samples[channel];
    });
}

std::FILE* Opened(std::string& bytes) {
    return fmemopen(bytes.data(), bytes.size(), "rb");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string kWellFormed = WellFormed();
    static const std::size_t kScan = kWellFormed.rfind("\xFF\xDA") + 2;
    std::string file;
    if (size > 0 && (data[0] & 1) != 0) {
        file = kWellFormed;
        for (std::size_t i = 1; i + 2 < size; i += 3) {
            const std::size_t at =
                kScan + (std::size_t{data[i]} << 8 | data[i + 1]) % (file.size() - kScan);
            file[at] = static_cast<char>(data[i + 2]);
        }
    } else {
        file.assign(reinterpret_cast<const char*>(data), size);
    }
    if (file.empty()) {
        return 0;
    }
    DecodedCoefficients own;
    std::FILE* ownFile = Opened(file);
    const Scan scan = Own(ownFile, own);
    std::fclose(ownFile);
    if (scan != Scan::kDecoded) {
        return 0;
    }
    DecodedCoefficients libjpeg;
    std::FILE* libjpegFile = Opened(file);
    const bool clean = Libjpeg(libjpegFile, libjpeg);
    std::fclose(libjpegFile);
    if (!clean || !Difference(libjpeg, own).empty()) {
        std::fprintf(stderr, "decoded what libjpeg %s\n",
                     clean ? Difference(libjpeg, own).c_str() : "warns about");
        std::abort();
    }
    return 0;
}
