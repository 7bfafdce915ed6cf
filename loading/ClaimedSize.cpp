/*
 * Works out a picture's width, height and bits per pixel from its header, without decoding it.
 * ReadClaimedSize picks a parser by format: JPEG segments and JP2 boxes are walked from the start
 * of the file, and the JP2 walk ends in the codestream parser that a bare J2K file enters at
 * offset 0. A short read, a bad length or an empty image gives nullopt.
 */
#include "loading/ClaimedSize.h"

#include "loading/JpegMarkers.h"

#include <algorithm>

namespace {

// Past this many segments or boxes a header is taken to hold nothing.
constexpr int kMaxSegments = 4096;

// Turns a short read into a failure, so the parsers don't go on with bytes that were not filled.
// It keeps a reference, so the reader must outlive it.
class Bytes {
  public:
    explicit Bytes(const HeaderReader& read) : m_read(read) {}

    bool Read(std::uint64_t offset, std::uint8_t* into, std::size_t size) const {
        return m_read(offset, into, size) == size;
    }
    template <std::size_t N>
    bool Read(std::uint64_t offset, std::uint8_t (&into)[N]) const {
        return Read(offset, into, N);
    }

  private:
    const HeaderReader& m_read;
};

std::uint32_t BigEndian(const std::uint8_t* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// FreeImage loads one component as 8-bit grey and anything else as 24-bit colour, CMYK too
// unless it is asked to keep CMYK.
std::optional<ClaimedSize> JpegSize(const Bytes& bytes, int flags) {
    std::uint8_t start[2];
    if (!bytes.Read(0, start) || start[0] != jpeg_marker::kPrefix ||
        start[1] != jpeg_marker::kStartOfImage) {
        return std::nullopt;
    }
    std::uint64_t at = 2;
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        std::uint8_t marker[2];
        if (!bytes.Read(at, marker) || marker[0] != jpeg_marker::kPrefix) {
            return std::nullopt;
        }
        // Extra prefix bytes may stand before a marker; stepping one byte lets the second be tried
        // as the prefix of the next pair.
        if (marker[1] == jpeg_marker::kPrefix) {
            at += 1;
            continue;
        }
        if (jpeg_marker::StandsAlone(marker[1])) {
            at += 2;
            continue;
        }
        std::uint8_t head[8];
        // A frame header needs 8 bytes: length 2, precision 1, height 2, width 2, components 1.
        // Other segments need just the length.
        if (!bytes.Read(at + 2, head, jpeg_marker::StartsFrame(marker[1]) ? 8 : 2)) {
            return std::nullopt;
        }
        const std::uint32_t length = BigEndian(head, 2);
        if (length < 2) {
            return std::nullopt;
        }
        if (jpeg_marker::StartsFrame(marker[1])) {
            const std::uint32_t height = BigEndian(head + 3, 2);
            const std::uint32_t width = BigEndian(head + 5, 2);
            const std::uint32_t components = head[7];
            if (length < 8 || width == 0 || height == 0 || components == 0) {
                return std::nullopt;
            }
            const bool cmyk = components == 4 && (flags & JPEG_CMYK) != 0;
            return ClaimedSize{width, height, components == 1 ? 8u : cmyk ? 32u : 24u};
        }
        // The length counts its own two bytes but not the marker's: a marker at 2 with length 16
        // puts the next one at 20.
        at += 2 + length;
    }
    return std::nullopt;
}

// The image and tile size marker right after the start of the codestream. FreeImage makes 8
// bits a component of up to 8 bits, 16 of anything deeper, and keeps up to four components.
std::optional<ClaimedSize> CodestreamSize(const Bytes& bytes, std::uint64_t at) {
    std::uint8_t head[42];
    if (!bytes.Read(at, head) || BigEndian(head, 4) != 0xFF4FFF51) {
        return std::nullopt;
    }
    const std::uint32_t width = BigEndian(head + 8, 4);
    const std::uint32_t height = BigEndian(head + 12, 4);
    const std::uint32_t left = BigEndian(head + 16, 4);
    const std::uint32_t top = BigEndian(head + 20, 4);
    const std::uint32_t components = BigEndian(head + 40, 2);
    // The image may start at an offset on its grid; this check also keeps the subtractions below
    // from wrapping.
    if (width <= left || height <= top || components == 0) {
        return std::nullopt;
    }
    std::uint32_t deepest = 0;
    for (std::uint32_t c = 0; c < std::min<std::uint32_t>(components, 4); ++c) {
        std::uint8_t depth[1];
        if (!bytes.Read(at + 42 + 3 * std::uint64_t{c}, depth)) {
            return std::nullopt;
        }
        // The low seven bits hold the depth minus one, the top bit the sign: 0x0B is 12 bits,
        // which makes 16-bit samples and 48 bits for three components.
        deepest = std::max<std::uint32_t>(deepest, (depth[0] & 0x7F) + 1u);
    }
    const std::uint32_t sample = deepest <= 8 ? 8 : 16;
    return ClaimedSize{width - left, height - top, sample * std::min<std::uint32_t>(components, 4)};
}

// The boxes of a JP2 file, down to the codestream's own header.
std::optional<ClaimedSize> Jp2Size(const Bytes& bytes) {
    std::uint64_t at = 0;
    for (int box = 0; box < kMaxSegments; ++box) {
        std::uint8_t head[16];
        if (!bytes.Read(at, head, 8)) {
            return std::nullopt;
        }
        std::uint64_t length = BigEndian(head, 4);
        const std::uint32_t type = BigEndian(head + 4, 4);
        std::uint64_t body = at + 8;
        // Length 1 means that the real length follows in 8 more bytes, which makes the box header
        // 16 bytes long.
        if (length == 1) {
            if (!bytes.Read(at + 8, head + 8, 8)) {
                return std::nullopt;
            }
            length = std::uint64_t{BigEndian(head + 8, 4)} << 32 | BigEndian(head + 12, 4);
            body = at + 16;
        }
        // Tested before the length, since a last box may give 0 to mean that it runs to the end of
        // the file.
        if (type == 0x6A703263) {  // "jp2c", the codestream
            return CodestreamSize(bytes, body);
        }
        // A length below the box's own header size, 0 included, cannot lead to a next box.
        if (length < body - at) {
            return std::nullopt;
        }
        at += length;
    }
    return std::nullopt;
}

}  // namespace

bool ReadsClaimedSize(FREE_IMAGE_FORMAT format) {
    return format == FIF_JPEG || format == FIF_J2K || format == FIF_JP2;
}

std::optional<ClaimedSize> ReadClaimedSize(FREE_IMAGE_FORMAT format, int flags,
                                           const HeaderReader& read) {
    const Bytes bytes(read);
    switch (format) {
        case FIF_JPEG:
            return JpegSize(bytes, flags);
        case FIF_J2K:
            return CodestreamSize(bytes, 0);
        case FIF_JP2:
            return Jp2Size(bytes);
        default:
            return std::nullopt;
    }
}
