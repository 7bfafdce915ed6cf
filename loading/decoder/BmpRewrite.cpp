/*
 * Builds a new BMP in memory with a 40-byte info header and uncompressed rows stored from the
 * bottom. RewriteBmp parses the file with ReadHeader, turns down what it does not handle, and
 * checks budget and palette before a Writer allocates the output. Palette pictures then have their
 * rows copied or their runs expanded by ExpandRuns; deeper ones are copied row by row where the
 * layout already fits, or converted pixel by pixel through four Channels. Little and PutLittle
 * check no bounds, so their callers must have done so.
 */
#include "loading/decoder/BmpRewrite.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kClassicHeaderBytes = 40;

// Values of the header's compression field, at file offset 30. The two bit-field kinds say that
// channel masks describe the pixels.
enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

// Reads `size` bytes, at most 4, lowest first: 0x36 0x04 gives 0x0436. The caller makes sure that
// at + size lies within `bytes`.
std::uint32_t Little(std::span<const BYTE> bytes, std::size_t at, unsigned size) {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < size; ++i) {
        value |= std::uint32_t{bytes[at + i]} << (8 * i);
    }
    return value;
}

// The reverse of Little; bits of `value` above `size` bytes are dropped.
void PutLittle(std::vector<BYTE>& out, std::size_t at, std::uint32_t value, unsigned size) {
    for (unsigned i = 0; i < size; ++i) {
        out[at + i] = static_cast<BYTE>(value >> (8 * i));
    }
}

// Bytes in a row, rounded up to a multiple of 4: 5 pixels of 24 bits are 120 bits, so 4 words or
// 16 bytes. The 64-bit arithmetic keeps wide rows from overflowing.
std::uint64_t Stride(std::uint64_t width, unsigned bpp) {
    return (width * bpp + 31) / 32 * 4;
}

// One channel of a masked pixel, widened or narrowed to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    unsigned shift = 0;
    std::uint32_t maximum = 0;

    explicit Channel(std::uint32_t m) : mask(m) {
        // A zero mask means the channel is absent. It must skip this step, as countr_zero would
        // give 32, and shifting a 32-bit value by that is undefined. Mask 0x07E0 gives shift 5 and
        // maximum 63.
        if (mask) {
            shift = static_cast<unsigned>(std::countr_zero(mask));
            maximum = mask >> shift;
        }
    }
    // A mask with a gap in it is no channel FreeImage or anyone writes.
    bool Valid() const { return !mask || (maximum & (maximum + 1)) == 0; }
    BYTE Of(std::uint32_t pixel, BYTE absent) const {
        if (!mask) {
            return absent;
        }
        // Scales 0..maximum to 0..255, rounded to nearest: 16 of 31 becomes (4080 + 15) / 31 =
        // 132. A mask of up to 32 bits times 255 needs the 64-bit value.
        const std::uint64_t value = (pixel & mask) >> shift;
        return static_cast<BYTE>((value * 255 + maximum / 2) / maximum);
    }
};

// Fields as the file gives them. Width and height are wider than the file's signed 32 bits, so
// that negating the lowest height cannot overflow.
struct Header {
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative: rows stored from the top
    unsigned bpp = 0;
    std::uint32_t compression = 0;
    std::uint32_t dotsX = 0;
    std::uint32_t dotsY = 0;
    std::uint32_t colours = 0;
    // Red, green, blue, alpha; 0 where the file gives none.
    std::uint32_t masks[4] = {};
    std::uint32_t pixelsAt = 0;
};

// Lays out the whole output file at once: headers, masks, palette, then rows for the caller to
// fill. It checks no size itself, so the dimensions must have passed the budget first.
class Writer {
  public:
    Writer(const Header& header, unsigned bpp, std::uint32_t compression, unsigned paletteEntries,
           unsigned maskCount)
        : m_rows(static_cast<std::uint32_t>(header.height < 0 ? -header.height : header.height)),
          m_stride(Stride(static_cast<std::uint64_t>(header.width), bpp)) {
        const std::size_t headers = kFileHeaderBytes + kClassicHeaderBytes + 4 * maskCount;
        // With 256 palette entries and no masks the pixels start at 54 + 1024 = 1078.
        m_pixelsAt = headers + 4 * std::size_t{paletteEntries};
        // The zeros also serve as row padding, as the header fields not set below, and as index 0
        // for pixels that runs skip.
        m_bytes.assign(m_pixelsAt + m_stride * m_rows, 0);
        m_bytes[0] = 'B';
        m_bytes[1] = 'M';
        PutLittle(m_bytes, 2, static_cast<std::uint32_t>(m_bytes.size()), 4);
        PutLittle(m_bytes, 10, static_cast<std::uint32_t>(m_pixelsAt), 4);
        PutLittle(m_bytes, 14, kClassicHeaderBytes, 4);
        PutLittle(m_bytes, 18, static_cast<std::uint32_t>(header.width), 4);
        // The height is written positive even for a source stored from the top, so the caller has
        // to put the rows in bottom-up order.
        PutLittle(m_bytes, 22, m_rows, 4);
        PutLittle(m_bytes, 26, 1, 2);
        PutLittle(m_bytes, 28, bpp, 2);
        PutLittle(m_bytes, 30, compression, 4);
        PutLittle(m_bytes, 38, header.dotsX, 4);
        PutLittle(m_bytes, 42, header.dotsY, 4);
        PutLittle(m_bytes, 46, paletteEntries, 4);
        for (unsigned i = 0; i < maskCount; ++i) {
            PutLittle(m_bytes, kFileHeaderBytes + kClassicHeaderBytes + 4 * i, header.masks[i], 4);
        }
    }

    // The palette ends where the pixels start, and its length is read back from the header written
    // above.
    BYTE* Palette() { return m_bytes.data() + m_pixelsAt - 4 * PaletteEntries(); }
    // Row r counted from the bottom.
    BYTE* Row(std::uint32_t r) { return m_bytes.data() + m_pixelsAt + m_stride * r; }
    std::uint32_t Rows() const { return m_rows; }
    // Moves the buffer out, so Palette and Row must not be used afterwards.
    std::vector<BYTE> Take() { return std::move(m_bytes); }

  private:
    std::size_t PaletteEntries() const { return Little(m_bytes, 46, 4); }

    std::uint32_t m_rows;
    std::uint64_t m_stride;
    std::size_t m_pixelsAt = 0;
    std::vector<BYTE> m_bytes;
};

std::optional<Header> ReadHeader(std::span<const BYTE> file) {
    // These 54 bytes cover every fixed field read below, up to offset 50.
    if (file.size() < kFileHeaderBytes + kClassicHeaderBytes || file[0] != 'B' || file[1] != 'M') {
        return std::nullopt;
    }
    Header h;
    h.pixelsAt = Little(file, 10, 4);
    h.size = Little(file, 14, 4);
    if (h.size < kClassicHeaderBytes || h.size > 1024 || kFileHeaderBytes + h.size > file.size()) {
        return std::nullopt;
    }
    // The cast through a signed 32-bit type keeps negative sizes: 0xFFFFFFFF reads as -1.
    h.width = static_cast<std::int32_t>(Little(file, 18, 4));
    h.height = static_cast<std::int32_t>(Little(file, 22, 4));
    h.bpp = Little(file, 28, 2);
    h.compression = Little(file, 30, 4);
    h.dotsX = Little(file, 38, 4);
    h.dotsY = Little(file, 42, 4);
    h.colours = Little(file, 46, 4);
    // The masks follow a classic header, and are the header's own fields in the larger ones.
    const std::size_t masksAt = kFileHeaderBytes + kClassicHeaderBytes;
    const unsigned masks = h.size >= 56                       ? 4
                           : h.size >= 52                     ? 3
                           : h.compression == kAlphaBitFields ? 4
                                                              : 3;
    // A file too short for all its masks keeps them at 0.
    if (masksAt + 4 * masks <= file.size()) {
        for (unsigned i = 0; i < masks; ++i) {
            h.masks[i] = Little(file, masksAt + 4 * i, 4);
        }
    }
    return h;
}

// Expands run-length rows into plain ones; pixels that the runs skip keep index 0.
void ExpandRuns(std::span<const BYTE> runs, unsigned bpp, std::uint32_t width, Writer& out) {
    std::size_t at = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    // Pixels outside the picture are dropped, but x still advances, so a run that is too long does
    // not spill into the next row.
    const auto put = [&](unsigned index) {
        if (x < width && y < out.Rows()) {
            BYTE* row = out.Row(y);
            if (bpp == 8) {
                row[x] = static_cast<BYTE>(index);
            } else {
                // Even pixels take the high half of the byte, so index 10 at x = 0 stores 0xA0.
                // The OR relies on the Writer's zeroed rows.
                row[x / 2] |= static_cast<BYTE>(x % 2 ? index & 0x0F : (index & 0x0F) << 4);
            }
        }
        ++x;
    };
    // Data that stops early ends the loop without an error, and the rows expanded so far stand.
    while (at + 2 <= runs.size() && y < out.Rows()) {
        const unsigned count = runs[at];
        const unsigned value = runs[at + 1];
        at += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i) {
                // A 4-bit run alternates the two halves of its byte, high half first: count 3 with
                // 0x5A gives 5, 10, 5.
                put(bpp == 8 ? value : i % 2 ? value & 0x0F : value >> 4);
            }
            continue;
        }
        // A count of 0 makes the second byte a command: 0 ends the line, 1 ends the bitmap, 2
        // moves the position, and 3 or more announces that many literal pixels.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (at + 2 > runs.size()) {
                return;
            }
            // Both distances are unsigned, so the position moves only right and up.
            x += runs[at];
            y += runs[at + 1];
            at += 2;
        } else {
            // Five literal pixels of 4 bits take 3 bytes.
            const std::size_t bytes = bpp == 8 ? value : (value + 1) / 2;
            if (at + bytes > runs.size()) {
                return;
            }
            for (unsigned i = 0; i < value; ++i) {
                put(bpp == 8 ? runs[at + i]
                    : i % 2  ? runs[at + i / 2] & 0x0F
                             : runs[at + i / 2] >> 4);
            }
            // Literals are padded to an even length, so 3 bytes advance by 4. The check above
            // leaves the padding out: a file that ends without it still gets its last pixels, and
            // the loop condition then stops.
            at += (bytes + 1) & ~std::size_t{1};
        }
    }
}

// Compares the three colours alone; the caller looks at the alpha mask.
bool IsStandard16(const std::uint32_t* masks) {
    return (masks[0] == FI16_565_RED_MASK && masks[1] == FI16_565_GREEN_MASK &&
            masks[2] == FI16_565_BLUE_MASK) ||
           (masks[0] == FI16_555_RED_MASK && masks[1] == FI16_555_GREEN_MASK &&
            masks[2] == FI16_555_BLUE_MASK);
}

}  // namespace

std::optional<std::vector<BYTE>> RewriteBmp(std::span<const BYTE> file,
                                            const PictureBudget& budget) {
    const std::optional<Header> read = ReadHeader(file);
    if (!read) {
        return std::nullopt;
    }
    Header h = *read;
    const bool runs = h.compression == kRle8 || h.compression == kRle4;
    // 64 bytes is OS/2's header, whose compression numbers mean other things.
    const bool larger = h.size == 52 || h.size == 56 || h.size == 108 || h.size == 124;
    // A classic header goes on only with run-length pixels; its other forms are left to FreeImage.
    if (!larger && !(h.size == kClassicHeaderBytes && runs)) {
        return std::nullopt;
    }
    const std::uint64_t rows = static_cast<std::uint64_t>(h.height < 0 ? -h.height : h.height);
    // The budget is asked at 32 bits, the deepest output written below, before anything is
    // allocated. Run-length rows stored from the top are turned down, since ExpandRuns counts
    // lines from the bottom.
    if (h.width <= 0 || rows == 0 ||
        !budget.Admits(static_cast<std::uint64_t>(h.width), rows, 32) ||
        h.pixelsAt >= file.size() || (runs && h.height < 0)) {
        return std::nullopt;
    }
    const auto width = static_cast<std::uint32_t>(h.width);
    const std::span<const BYTE> pixels = file.subspan(h.pixelsAt);

    if (h.bpp == 1 || h.bpp == 4 || h.bpp == 8) {
        if ((h.compression == kRle8 && h.bpp != 8) || (h.compression == kRle4 && h.bpp != 4) ||
            (!runs && h.compression != kRgb)) {
            return std::nullopt;
        }
        // A colour count of 0 stands for the full palette: 16 entries at 4 bits.
        const unsigned entries = h.colours == 0 ? 1u << h.bpp : h.colours;
        const std::size_t paletteAt = kFileHeaderBytes + h.size;
        if (entries > (1u << h.bpp) || paletteAt + 4 * std::size_t{entries} > file.size()) {
            return std::nullopt;
        }
        Writer out(h, h.bpp, kRgb, entries, 0);
        std::memcpy(out.Palette(), file.data() + paletteAt, 4 * std::size_t{entries});
        // Runs need no length check here, because ExpandRuns tests each read against the end of
        // the data.
        if (runs) {
            ExpandRuns(pixels, h.bpp, width, out);
            return out.Take();
        }
        const std::uint64_t stride = Stride(width, h.bpp);
        if (stride * rows > pixels.size()) {
            return std::nullopt;
        }
        for (std::uint32_t r = 0; r < out.Rows(); ++r) {
            // For a source stored from the top the order is reversed: of 3 rows, output row 0
            // takes source row 2. Depth and stride stay the same, so whole rows are copied.
            const std::uint32_t from = h.height < 0 ? out.Rows() - 1 - r : r;
            std::memcpy(out.Row(r), pixels.data() + stride * from, stride);
        }
        return out.Take();
    }

    const bool masked = h.compression == kBitFields || h.compression == kAlphaBitFields;
    if ((h.bpp != 16 && h.bpp != 24 && h.bpp != 32) || (!masked && h.compression != kRgb) ||
        (h.bpp == 24 && masked)) {
        return std::nullopt;
    }
    const std::uint64_t stride = Stride(width, h.bpp);
    // Rows have a fixed length here, so a file too short to hold them all is turned down rather
    // than read past its end.
    if (stride * rows > pixels.size()) {
        return std::nullopt;
    }
    const auto sourceRow = [&](std::uint32_t r, std::uint32_t count) {
        return pixels.data() + stride * (h.height < 0 ? count - 1 - r : r);
    };
    // Without bit fields the layout is fixed, and any masks read from a larger header are
    // overwritten. The zero alpha mask makes the fourth byte of a 32-bit pixel count for nothing:
    // the output is opaque.
    if (!masked) {
        if (h.bpp == 16) {
            h.masks[0] = FI16_555_RED_MASK;
            h.masks[1] = FI16_555_GREEN_MASK;
            h.masks[2] = FI16_555_BLUE_MASK;
        } else {
            h.masks[0] = 0x00FF0000;
            h.masks[1] = 0x0000FF00;
            h.masks[2] = 0x000000FF;
        }
        h.masks[3] = 0;
    }
    if (h.bpp == 24 || (h.bpp == 16 && IsStandard16(h.masks) && h.masks[3] == 0)) {
        const bool sixteen = h.bpp == 16;
        // 16-bit output carries its three masks, which tell 5-6-5 from 5-5-5; 24-bit output needs
        // none.
        Writer out(h, h.bpp, sixteen ? kBitFields : kRgb, 0, sixteen ? 3 : 0);
        for (std::uint32_t r = 0; r < out.Rows(); ++r) {
            std::memcpy(out.Row(r), sourceRow(r, out.Rows()), stride);
        }
        return out.Take();
    }
    const Channel red(h.masks[0]);
    const Channel green(h.masks[1]);
    const Channel blue(h.masks[2]);
    const Channel alpha(h.masks[3]);
    // Of would scale a mask with a gap wrongly, as its values do not run evenly from 0 to maximum.
    if (!red.Valid() || !green.Valid() || !blue.Valid() || !alpha.Valid()) {
        return std::nullopt;
    }
    Writer out(h, 32, kRgb, 0, 0);
    const unsigned bytes = h.bpp / 8;
    for (std::uint32_t r = 0; r < out.Rows(); ++r) {
        const BYTE* from = sourceRow(r, out.Rows());
        BYTE* to = out.Row(r);
        for (std::uint32_t x = 0; x < width; ++x, from += bytes, to += 4) {
            // The depth is 16 or 32 here, so a pixel is 2 or 4 bytes, and the length check above
            // covers each read.
            const std::uint32_t pixel =
                bytes == 2 ? Little({from, 2}, 0, 2) : Little({from, 4}, 0, 4);
            // Output order is blue, green, red, alpha. A missing colour becomes 0 and a missing
            // alpha 0xFF. With green mask 0x00F0, a value of 8 becomes (2040 + 7) / 15 = 136.
            to[0] = blue.Of(pixel, 0);
            to[1] = green.Of(pixel, 0);
            to[2] = red.Of(pixel, 0);
            to[3] = alpha.Of(pixel, 0xFF);
        }
    }
    return out.Take();
}
