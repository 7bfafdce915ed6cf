#include "loading/decoder/JpegMetadata.h"

#include "loading/JpegMarkers.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace jpeg_marker;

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

// A file read a buffer at a time, so that walking the coded data of its scans costs little.
class FileBytes {
  public:
    explicit FileBytes(std::FILE* file) : m_file(file) {}

    int Next() {
        if (m_at == m_end && !Refill()) {
            return EOF;
        }
        return m_buffer[m_at++];
    }
    bool Read(BYTE* into, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const int byte = Next();
            if (byte == EOF) {
                return false;
            }
            into[i] = static_cast<BYTE>(byte);
        }
        return true;
    }
    // The marker that ends a scan's coded data: past the bytes stuffed after 0xFF and the
    // restart markers. EOF when the file ends first.
    int MarkerAfterCodedData() {
        for (;;) {
            if (m_at == m_end && !Refill()) {
                return EOF;
            }
            const void* found = std::memchr(m_buffer + m_at, kPrefix, m_end - m_at);
            if (!found) {
                m_at = m_end;
                continue;
            }
            m_at = static_cast<std::size_t>(static_cast<const BYTE*>(found) - m_buffer) + 1;
            int byte = Next();
            while (byte == kPrefix) {
                byte = Next();
            }
            if (byte == EOF || (byte != 0x00 && !IsRestart(static_cast<BYTE>(byte)))) {
                return byte;
            }
        }
    }

  private:
    bool Refill() {
        m_at = 0;
        m_end = std::fread(m_buffer, 1, sizeof m_buffer, m_file);
        return m_end > 0;
    }

    std::FILE* m_file;
    BYTE m_buffer[64 * 1024];
    std::size_t m_at = 0;
    std::size_t m_end = 0;
};

// The marker after 0xFF and any fill bytes, or EOF.
int NextMarker(FileBytes& bytes) {
    if (bytes.Next() != kPrefix) {
        return EOF;
    }
    int marker = bytes.Next();
    while (marker == kPrefix) {
        marker = bytes.Next();
    }
    return marker;
}

}  // namespace

std::vector<BYTE> JpegMetadataCarrier(const char* path, std::size_t mostBytes) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) {
        return {};
    }
    const auto bytes = std::make_unique<FileBytes>(file.get());
    if (bytes->Next() != kPrefix || bytes->Next() != kStartOfImage) {
        return {};
    }
    std::vector<BYTE> carrier = {kPrefix, kStartOfImage};
    // A file of one scan is read up to that scan, as libjpeg reads it before its decompression
    // starts; a file of several is read to its end, as libjpeg reads it when it starts.
    unsigned frameComponents = 0;
    bool progressive = false;
    bool inScans = false;
    int marker = NextMarker(*bytes);
    for (;;) {
        if (marker == EOF || StandsAlone(static_cast<BYTE>(marker))) {
            return {};
        }
        if (marker == kEndOfImage) {
            if (!inScans) {
                return {};
            }
            break;
        }
        BYTE length[2] = {};
        if (!bytes->Read(length, 2)) {
            return {};
        }
        const std::size_t segment = std::size_t{length[0]} << 8 | length[1];
        if (segment < 2) {
            return {};
        }
        std::vector<BYTE> payload(segment - 2);
        if (!bytes->Read(payload.data(), payload.size())) {
            return {};
        }
        const auto kind = static_cast<BYTE>(marker);
        if (StartsFrame(kind)) {
            if (payload.size() < 6) {
                return {};
            }
            frameComponents = payload[5];
            progressive = StartsProgressiveFrame(kind);
        } else if (kind == kStartOfScan) {
            if (frameComponents == 0 || payload.empty()) {
                return {};
            }
            if (!inScans && !progressive && payload[0] >= frameComponents) {
                break;
            }
            inScans = true;
            marker = bytes->MarkerAfterCodedData();
            continue;
        } else if (IsMetadata(kind)) {
            if (carrier.size() + 2 + segment + sizeof kOnePixel > mostBytes) {
                return {};
            }
            carrier.insert(carrier.end(), {kPrefix, kind, length[0], length[1]});
            carrier.insert(carrier.end(), payload.begin(), payload.end());
        }
        marker = NextMarker(*bytes);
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
