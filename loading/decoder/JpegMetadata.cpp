#include "loading/decoder/JpegMetadata.h"

#include <cstdio>
#include <memory>

namespace {

constexpr BYTE kMarker = 0xFF;
constexpr BYTE kStartOfImage = 0xD8;
constexpr BYTE kStartOfScan = 0xDA;
constexpr BYTE kFirstApplication = 0xE0;
constexpr BYTE kLastApplication = 0xEF;
constexpr BYTE kComment = 0xFE;

// Beyond the profiles and camera data a file may carry: a carrier larger than this is left to
// FreeImage's own load.
constexpr std::size_t kMostCarrierBytes = std::size_t{16} << 20;

// A one-pixel grey picture of one scan as libjpeg writes it, after its start of image.
// clang-format off
constexpr BYTE kOnePixel[] = {
    // The quantization table.
    0xFF, 0xDB, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09,
    0x09, 0x08, 0x0A, 0x0C, 0x14, 0x0D, 0x0C, 0x0B, 0x0B, 0x0C, 0x19, 0x12, 0x13, 0x0F, 0x14, 0x1D,
    0x1A, 0x1F, 0x1E, 0x1D, 0x1A, 0x1C, 0x1C, 0x20, 0x24, 0x2E, 0x27, 0x20, 0x22, 0x2C, 0x23, 0x1C,
    0x1C, 0x28, 0x37, 0x29, 0x2C, 0x30, 0x31, 0x34, 0x34, 0x34, 0x1F, 0x27, 0x39, 0x3D, 0x38, 0x32,
    0x3C, 0x2E, 0x33, 0x34, 0x32,
    // The baseline frame: 8-bit samples, one pixel, one component.
    0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00,
    // The DC table and the AC table, of one symbol each.
    0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // The scan's header, its one byte of coded data and the end of image.
    0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x3F, 0xFF, 0xD9,
};
// clang-format on

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool IsMetadata(BYTE marker) {
    return (marker >= kFirstApplication && marker <= kLastApplication) || marker == kComment;
}

// Markers that stand alone, without a length: the start of image and the restart markers,
// none of which belongs before a first scan.
bool StandsAlone(BYTE marker) {
    return marker == kStartOfImage || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9);
}

}  // namespace

std::vector<BYTE> JpegMetadataCarrier(const char* path, std::size_t mostBytes) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    BYTE start[2] = {};
    if (!file || std::fread(start, 1, 2, file.get()) != 2 || start[0] != kMarker ||
        start[1] != kStartOfImage) {
        return {};
    }
    std::vector<BYTE> carrier = {kMarker, kStartOfImage};
    for (;;) {
        int got = std::fgetc(file.get());
        if (got != kMarker) {
            return {};
        }
        // Fill bytes may stand before any marker.
        while ((got = std::fgetc(file.get())) == kMarker) {
        }
        if (got == EOF || StandsAlone(static_cast<BYTE>(got))) {
            return {};
        }
        const auto marker = static_cast<BYTE>(got);
        if (marker == kStartOfScan) {
            break;
        }
        BYTE length[2] = {};
        if (std::fread(length, 1, 2, file.get()) != 2) {
            return {};
        }
        const std::size_t segment = std::size_t{length[0]} << 8 | length[1];
        if (segment < 2) {
            return {};
        }
        if (!IsMetadata(marker)) {
            if (std::fseek(file.get(), static_cast<long>(segment - 2), SEEK_CUR) != 0) {
                return {};
            }
            continue;
        }
        if (carrier.size() + 2 + segment + sizeof kOnePixel > mostBytes) {
            return {};
        }
        carrier.insert(carrier.end(), {kMarker, marker, length[0], length[1]});
        const std::size_t at = carrier.size();
        carrier.resize(at + segment - 2);
        if (std::fread(carrier.data() + at, 1, segment - 2, file.get()) != segment - 2) {
            return {};
        }
    }
    carrier.insert(carrier.end(), std::begin(kOnePixel), std::end(kOnePixel));
    return carrier;
}

FIBITMAP* LoadJpegMetadata(const char* path, int flags) {
    std::vector<BYTE> carrier = JpegMetadataCarrier(path, kMostCarrierBytes);
    if (carrier.empty()) {
        return nullptr;
    }
    FIMEMORY* memory = FreeImage_OpenMemory(carrier.data(), static_cast<DWORD>(carrier.size()));
    FIBITMAP* header =
        memory ? FreeImage_LoadFromMemory(FIF_JPEG, memory, flags | FIF_LOAD_NOPIXELS) : nullptr;
    FreeImage_CloseMemory(memory);
    return header;
}
