/*
 * Finds the orientation number recorded for a picture and turns or mirrors its pixels to match.
 * RecordedOrientation asks TiffReader, which walks the file's directories itself, for a TIFF, and
 * FreeImage's EXIF metadata for the other formats; both paths fall back to 1, meaning no change.
 * Upright maps the number to in-place flips, to Turned, or to Turned followed by a flip. Turned
 * consumes the bitmap it is given, so after it only the returned pointer may be used.
 */
#include "loading/decoder/Orientation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr WORD kOrientationTag = 274;
constexpr WORD kShortType = 3;
// A directory longer than this is no TIFF a camera or an editor wrote: its tags are not searched.
constexpr unsigned kMaxSearchedEntries = 4096;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads just enough of a TIFF to find one tag. The byte order is learnt from the header, so Short
// and Long give right values only after Orientation has set m_bigEndian.
class TiffReader {
  public:
    explicit TiffReader(const char* path) : m_file(std::fopen(path, "rb")) {}

    // The tag of the page's own directory: pages are directories chained one after another.
    unsigned Orientation(unsigned page) {
        std::array<BYTE, 8> header{};
        if (!m_file || !Read(0, header.data(), header.size())) {
            return 1;
        }
        if (header[0] == 'M' && header[1] == 'M') {
            m_bigEndian = true;
        } else if (header[0] != 'I' || header[1] != 'I') {
            return 1;
        }
        // 42 marks classic TIFF, whose offsets are 32-bit and whose entries are 12 bytes. BigTIFF
        // has 43 here and another layout, so it ends with 1.
        if (Short(&header[2]) != 42) {
            return 1;
        }
        std::uint32_t directory = Long(&header[4]);
        // Follows `page` links of the chain. The loop is bounded by the page number, so a chain
        // that leads back to itself still ends. A chain that is too short gives offset 0, which
        // EntriesAt refuses.
        for (unsigned skipped = 0; skipped < page; ++skipped) {
            const std::optional<unsigned> entries = EntriesAt(directory);
            std::array<BYTE, 4> next{};
            // A directory is a 2-byte count, 12 bytes an entry, then the next offset. With 10
            // entries at offset 8 the link lies at 8 + 2 + 120 = 130.
            if (!entries ||
                !Read(std::uint64_t{directory} + 2 + 12 * *entries, next.data(), next.size())) {
                return 1;
            }
            directory = Long(next.data());
        }
        const std::optional<unsigned> entries = EntriesAt(directory);
        for (unsigned i = 0; entries && i < std::min(*entries, kMaxSearchedEntries); ++i) {
            std::array<BYTE, 12> entry{};
            if (!Read(std::uint64_t{directory} + 2 + 12 * i, entry.data(), entry.size())) {
                return 1;
            }
            // An entry holds tag, type, count and value at bytes 0, 2, 4 and 8. A single short
            // sits at the start of the 4-byte value field in both byte orders, so it is read from
            // byte 8 without swapping the whole field.
            if (Short(&entry[0]) == kOrientationTag && Short(&entry[2]) == kShortType) {
                return Short(&entry[8]);
            }
        }
        return 1;
    }

  private:
    // The whole count: the next directory's offset follows the last entry, however many.
    std::optional<unsigned> EntriesAt(std::uint32_t directory) {
        std::array<BYTE, 2> count{};
        // Offset 0 ends the chain; reading there would take the header for a directory.
        if (directory == 0 || !Read(directory, count.data(), count.size())) {
            return std::nullopt;
        }
        return Short(count.data());
    }
    bool Read(std::uint64_t offset, BYTE* into, std::size_t size) {
        // fseek takes a long, which may have only 32 bits, so larger offsets count as unreadable
        // instead of being cut short by the cast.
        return offset <= 0x7FFFFFFF &&
               std::fseek(m_file.get(), static_cast<long>(offset), SEEK_SET) == 0 &&
               std::fread(into, 1, size, m_file.get()) == size;
    }
    unsigned Short(const BYTE* at) const {
        return m_bigEndian ? at[0] << 8 | at[1] : at[1] << 8 | at[0];
    }
    // Joins two shorts, the more significant one first in a big-endian file and last otherwise: 08
    // 00 00 00 in an "II" file gives high 0, low 8, so 8.
    std::uint32_t Long(const BYTE* at) const {
        const std::uint32_t high = Short(m_bigEndian ? at : at + 2);
        const std::uint32_t low = Short(m_bigEndian ? at + 2 : at);
        return high << 16 | low;
    }

    std::unique_ptr<std::FILE, FileCloser> m_file;
    bool m_bigEndian = false;
};

// The type and count are checked before the value is read, because the pointer is read as a WORD.
unsigned ExifOrientation(FIBITMAP* picture) {
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, picture, "Orientation", &tag) || !tag ||
        FreeImage_GetTagType(tag) != FIDT_SHORT || FreeImage_GetTagCount(tag) < 1) {
        return 1;
    }
    return *static_cast<const WORD*>(FreeImage_GetTagValue(tag));
}

// What a turned bitmap must carry over for the loader: FreeImage's turn copies the pixels.
void CarryOver(FIBITMAP* from, FIBITMAP* to) {
    if (RGBQUAD* palette = FreeImage_GetPalette(from); palette && FreeImage_GetPalette(to)) {
        std::memcpy(FreeImage_GetPalette(to), palette,
                    FreeImage_GetColorsUsed(from) * sizeof(RGBQUAD));
    }
    if (const unsigned count = FreeImage_GetTransparencyCount(from); count > 0) {
        FreeImage_SetTransparencyTable(to, FreeImage_GetTransparencyTable(from),
                                       static_cast<int>(count));
    }
    // Comes after the table, so that the source's own flag has the last word.
    FreeImage_SetTransparent(to, FreeImage_IsTransparent(from));
    const FIICCPROFILE* profile = FreeImage_GetICCProfile(from);
    if (profile->data && profile->size > 0) {
        FreeImage_CreateICCProfile(to, profile->data, static_cast<long>(profile->size));
        // The flags are not part of the profile's data and need their own copy; FreeImage marks
        // CMYK pixels there.
        FreeImage_GetICCProfile(to)->flags = profile->flags;
    }
    // The two resolutions change places because a quarter turn makes rows of columns. Turned puts
    // them back for a half turn.
    FreeImage_SetDotsPerMeterX(to, FreeImage_GetDotsPerMeterY(from));
    FreeImage_SetDotsPerMeterY(to, FreeImage_GetDotsPerMeterX(from));
}

// A quarter or half turn, counter-clockwise for positive degrees. FreeImage turns neither
// 4-bit nor 16-bit 5-6-5 pixels; those are widened first, to 8 and 24 bits.
FIBITMAP* Turned(FIBITMAP* picture, double degrees) {
    FIBITMAP* turned = FreeImage_Rotate(picture, degrees);
    // A null result can mean an unsupported depth or no memory. Only 4 and 16 bits get a second
    // try; at other depths `wider` stays null and the failure stands.
    if (!turned && FreeImage_GetImageType(picture) == FIT_BITMAP) {
        const unsigned bpp = FreeImage_GetBPP(picture);
        FIBITMAP* wider = bpp == 4    ? FreeImage_ConvertTo8Bits(picture)
                          : bpp == 16 ? FreeImage_ConvertTo24Bits(picture)
                                      : nullptr;
        if (wider) {
            turned = FreeImage_Rotate(wider, degrees);
            FreeImage_Unload(wider);
        }
    }
    if (turned) {
        // A widened bitmap has another pixel format, which the source's palette would not fit.
        if (FreeImage_GetBPP(turned) == FreeImage_GetBPP(picture)) {
            CarryOver(picture, turned);
        }
        if (degrees == 180) {
            FreeImage_SetDotsPerMeterX(turned, FreeImage_GetDotsPerMeterX(picture));
            FreeImage_SetDotsPerMeterY(turned, FreeImage_GetDotsPerMeterY(picture));
        }
    }
    // Last, since the steps above still read from `picture`. It also runs when the turn failed, so
    // the caller never unloads it.
    FreeImage_Unload(picture);
    return turned;
}

}  // namespace

unsigned RecordedOrientation(FIBITMAP* picture, FREE_IMAGE_FORMAT format, const char* path,
                             unsigned page) {
    const unsigned orientation =
        format == FIF_TIFF ? TiffReader(path).Orientation(page) : ExifOrientation(picture);
    // The value comes straight from the file and may be any 16-bit number; 0 or 9, say, becomes 1.
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

FIBITMAP* Upright(FIBITMAP* picture, unsigned orientation) {
    switch (orientation) {
        case 2:
            FreeImage_FlipHorizontal(picture);
            return picture;
        case 3:
            return Turned(picture, 180);
        case 4:
            FreeImage_FlipVertical(picture);
            return picture;
        // 5 swaps rows and columns. The clockwise turn takes pixel (x, y) to (height - 1 - y, x),
        // and the mirroring then takes it to (y, x). 7 does the same across the other diagonal,
        // with the opposite turn.
        case 5: {
            FIBITMAP* turned = Turned(picture, -90);
            if (turned) {
                FreeImage_FlipHorizontal(turned);
            }
            return turned;
        }
        case 6:
            return Turned(picture, -90);
        case 7: {
            FIBITMAP* turned = Turned(picture, 90);
            if (turned) {
                FreeImage_FlipHorizontal(turned);
            }
            return turned;
        }
        case 8:
            return Turned(picture, 90);
        default:
            return picture;
    }
}
