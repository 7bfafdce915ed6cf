/*
 * Carries a decoded picture from one process to another through a file: a fixed header, then
 * messages, palette, transparency table, pixels and colour profile. DecodedPictureWriter fills a
 * header in memory and rewrites it at offset 0 as the answer grows, naming the final outcome only
 * once the sections are down. ReadDecodedPicture seals the file, checks the header and messages,
 * and for a picture has PictureFieldsHold check the fields before RebuildPicture maps the pixels
 * and wraps a FreeImage bitmap around them. The writer's order of calls is Begin, then messages
 * and settings, then one Finish method.
 */
#include "loading/DecodedPicture.h"

#include "loading/PicturePages.h"
#include "loading/PixelMappings.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <type_traits>

// The header is written and read back as raw bytes, which only a trivially copyable type allows.
static_assert(std::is_trivially_copyable_v<DecodedPictureHeader>);
static_assert(sizeof(DecodedPictureHeader) == 192, "the layout is part of the version");

namespace {

// The palette starts on a page of its own, the pixels a writer appends too.
constexpr std::uint64_t kSectionAlignment = 4096;
constexpr std::uint32_t kMaxTransparencyEntries = 256;
constexpr std::uint32_t kMaxPaletteEntries = 256;
// The most that messages can take: every slot used, each with its head and the longest text.
constexpr std::uint64_t kMaxMessageBytes =
    kMaxDecoderMessages * (sizeof(DecoderMessageHead) + kMaxDecoderMessageLength);

// Rounds up to a multiple of 4096: 4096 stays, 4097 becomes 8192. The mask works only while the
// alignment is a power of two.
constexpr std::uint64_t AlignUp(std::uint64_t offset) {
    return (offset + kSectionAlignment - 1) & ~(kSectionAlignment - 1);
}

static_assert(AlignUp(sizeof(DecodedPictureHeader) + kMaxMessageBytes) +
                      kMaxPaletteEntries * sizeof(RGBQUAD) + kMaxTransparencyEntries <=
                  kAnswerAreaBytes,
              "the answer area holds the largest header, messages, palette and table");

// After these, nobody can change the pixels under the loader's mapping, nor shrink the file
// under it (which would make reading the mapping fault).
constexpr int kAnswerSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;

// The result of adding the seals is not tested, because reading them back decides: a file that
// already carries them all passes even though adding more is refused. The kernel also refuses the
// write seal while a writable shared mapping of the file exists, and then this is false.
bool SealAgainstChange(int descriptor) {
    fcntl(descriptor, F_ADD_SEALS, kAnswerSeals);
    const int seals = fcntl(descriptor, F_GET_SEALS);
    return seals >= 0 && (seals & kAnswerSeals) == kAnswerSeals;
}

// pread may return fewer bytes than asked, so it goes on from where it stopped. The end of the
// file before `size` bytes is a failure. A size of zero succeeds without touching `data`, which
// may then be null.
bool ReadExactly(int descriptor, void* data, std::uint64_t size, std::uint64_t offset) {
    auto* bytes = static_cast<BYTE*>(data);
    while (size > 0) {
        const ssize_t got = pread(descriptor, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<std::uint64_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// The depths FreeImage gives each image type; anything else is not a bitmap it made.
bool IsFreeImageLayout(std::int32_t type, std::uint32_t bpp) {
    switch (type) {
        case FIT_BITMAP:
            return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
        case FIT_UINT16:
        case FIT_INT16:
            return bpp == 16;
        case FIT_UINT32:
        case FIT_INT32:
        case FIT_FLOAT:
            return bpp == 32;
        case FIT_DOUBLE:
        case FIT_RGBA16:
            return bpp == 64;
        case FIT_RGB16:
            return bpp == 48;
        case FIT_RGBF:
            return bpp == 96;
        case FIT_COMPLEX:
        case FIT_RGBAF:
            return bpp == 128;
        default:
            return false;
    }
}

bool HasPalette(std::int32_t type, std::uint32_t bpp) {
    return type == FIT_BITMAP && bpp <= 8;
}

// Compares `size` with the room left instead of adding it to `offset`, since a huge offset or size
// could wrap the sum. In a file of 10000 bytes, a section at 8192 may hold 1808 bytes but not
// 1809. An empty section still needs an offset within these limits.
bool SectionFits(std::uint64_t offset, std::uint64_t size, std::uint64_t start,
                 std::uint64_t fileSize) {
    return offset >= start && offset <= fileSize && size <= fileSize - offset;
}

// A number FreeImage has no plugin for is no FREE_IMAGE_FORMAT at all; it names no format.
FREE_IMAGE_FORMAT FormatNumbered(std::int32_t number) {
    return number >= 0 && number < FreeImage_GetFIFCount() ? static_cast<FREE_IMAGE_FORMAT>(number)
                                                           : FIF_UNKNOWN;
}

bool ReadMessages(int descriptor, const DecodedPictureHeader& header, std::uint64_t fileSize,
                  std::vector<DecoderMessage>& messages) {
    // Bounds come before the buffer is allocated, so its size is limited whatever the header says.
    // The subtraction cannot wrap: ReadDecodedPicture has already found the file at least as long
    // as the header.
    if (header.messageCount > kMaxDecoderMessages || header.messageBytes > kMaxMessageBytes ||
        header.messageBytes > fileSize - header.headerSize) {
        return false;
    }
    std::vector<char> bytes(header.messageBytes);
    if (!ReadExactly(descriptor, bytes.data(), bytes.size(), header.headerSize)) {
        return false;
    }
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < header.messageCount; ++i) {
        DecoderMessageHead head;
        // `at` never passes the end of the buffer, as each step forward is checked first, so the
        // difference is the true number of bytes left.
        if (bytes.size() - at < sizeof head) {
            return false;
        }
        // Heads follow texts of any length and so may be unaligned; copying one out avoids reading
        // it in place.
        std::memcpy(&head, bytes.data() + at, sizeof head);
        at += sizeof head;
        if (head.length > kMaxDecoderMessageLength || head.length > bytes.size() - at) {
            return false;
        }
        if (head.diagnostic > 1) {
            return false;
        }
        messages.push_back({FormatNumbered(head.format),
                            std::string(bytes.data() + at, head.length), head.diagnostic == 1});
        at += head.length;
    }
    // The messages must fill their area exactly; spare bytes mean that count and size disagree.
    return at == bytes.size();
}

// The logical screen is drawn at 32 bits, so the budget holds it as it holds a picture.
bool GifBlockHolds(const DecodedPictureHeader& header, const PictureBudget& budget) {
    // A screen width of zero marks a picture that is no GIF block, and the other block fields then
    // go unchecked. Otherwise only page 0 may carry a frame count, and a block that neither ends
    // its frame nor has another after it is refused.
    if (header.screenWidth == 0) {
        return true;
    }
    // The first block counts the frames; the last one ends its frame.
    return header.screenHeight > 0 && budget.Admits(header.screenWidth, header.screenHeight, 32) &&
           (header.page == 0) == (header.frameCount >= 1) && header.endsFrame <= 1 &&
           header.blockFollows <= 1 && (header.blockFollows != 0 || header.endsFrame != 0);
}

bool PictureFieldsHold(const DecodedPictureHeader& header, std::uint64_t fileSize,
                       const PictureBudget& budget) {
    // FreeImage takes sides as int, and RebuildPicture casts them, so a larger value would turn
    // negative there.
    const auto maxSide = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    if (header.width == 0 || header.height == 0 || header.width > maxSide ||
        header.height > maxSide || !IsFreeImageLayout(header.imageType, header.bpp) ||
        !budget.Admits(header.width, header.height, header.bpp)) {
        return false;
    }
    const bool palette = HasPalette(header.imageType, header.bpp);
    // Pitch and pixel size are recomputed from the sides and depth, not believed. The palette must
    // have exactly the entries its depth allows, 2 at 1 bit and 256 at 8 bits, because
    // RebuildPicture reads it straight into the bitmap's own palette.
    if (header.pitch != DecodedPitch(header.width, header.bpp) ||
        header.pixelOffset % kPixelAlignment != 0 ||
        header.pixelBytes != DecodedPixelBytes(header.width, header.height, header.bpp) ||
        header.paletteEntries != (palette ? 1u << header.bpp : 0u) ||
        header.transparencyCount > (palette ? kMaxTransparencyEntries : 0u) ||
        header.transparent > 1 || (header.iccFlags & ~std::uint32_t{FIICC_COLOR_IS_CMYK}) != 0) {
        return false;
    }
    // No section may start inside the header or the messages. The profile's offset is looked at
    // only when there are profile bytes.
    const std::uint64_t dataStart = std::uint64_t{header.headerSize} + header.messageBytes;
    return SectionFits(header.paletteOffset, header.paletteEntries * sizeof(RGBQUAD), dataStart,
                       fileSize) &&
           SectionFits(header.transparencyOffset, header.transparencyCount, dataStart, fileSize) &&
           SectionFits(header.pixelOffset, header.pixelBytes, dataStart, fileSize) &&
           header.pageCount >= 1 && header.page < header.pageCount &&
           GifBlockHolds(header, budget) && header.profileBytes <= kMaxColourProfileBytes &&
           (header.profileBytes == 0 ||
            SectionFits(header.profileOffset, header.profileBytes, dataStart, fileSize));
}

// A private mapping: writes to the bitmap stay the loader's own. The pages are the ones the
// decoder filled and are left to fault in: the first frame's render reads them on all its band
// threads at once, and each read fault maps the pages around it too, which costs less processor
// time than populating the mapping here, on one thread, before the render may start.
BYTE* MapPixels(int descriptor, const DecodedPictureHeader& header, void*& address,
                std::size_t& length) {
    // mmap accepts only offsets that are multiples of the system's page size, which may exceed
    // 4096. With pages of 65536 bytes, pixels at 69632 are mapped from 65536, and the returned
    // pointer lies 4096 bytes into the mapping. `address` and `length` describe the whole mapping,
    // as munmap needs.
    static const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t start = header.pixelOffset & ~(page - 1);
    length = static_cast<std::size_t>(header.pixelOffset - start + header.pixelBytes);
    address = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, descriptor,
                   static_cast<off_t>(start));
    if (address == MAP_FAILED) {
        return nullptr;
    }
    return static_cast<BYTE*>(address) + (header.pixelOffset - start);
}

// Every property that the scalers, Save As and FreeImage_GetColorType read.
AnswerStatus RebuildPicture(int descriptor, const DecodedPictureHeader& header,
                            LoadedPictureHandle& picture) {
    void* mapping = nullptr;
    std::size_t mappingLength = 0;
    BYTE* bits = MapPixels(descriptor, header, mapping, mappingLength);
    if (!bits) {
        return AnswerStatus::kNoMemory;
    }
    // The first FALSE makes FreeImage use the mapped bytes where they are instead of copying them,
    // so the mapping has to last as long as the bitmap.
    FIBITMAP* dib = FreeImage_ConvertFromRawBitsEx(
        FALSE, bits, static_cast<FREE_IMAGE_TYPE>(header.imageType), static_cast<int>(header.width),
        static_cast<int>(header.height), static_cast<int>(header.pitch), header.bpp, header.redMask,
        header.greenMask, header.blueMask, FALSE);
    if (!dib) {
        munmap(mapping, mappingLength);
        return AnswerStatus::kNoMemory;
    }
    // Until here a failure has to unmap by hand. From here the mapping is recorded with the
    // bitmap, and the later failures only reset the handle.
    KeepPixelMapping(dib, mapping, mappingLength);
    picture.reset(dib);
    // FreeImage's own pitch and palette size must agree with the header before anything is read
    // into the bitmap; a smaller palette would be overrun by the read below.
    if (FreeImage_GetPitch(dib) != header.pitch ||
        FreeImage_GetColorsUsed(dib) != header.paletteEntries) {
        picture.reset();
        return AnswerStatus::kMalformed;
    }
    BYTE table[kMaxTransparencyEntries];
    // For a bitmap without a palette both sizes are zero, so the null palette pointer is not
    // written to.
    const bool read =
        ReadExactly(descriptor, FreeImage_GetPalette(dib), header.paletteEntries * sizeof(RGBQUAD),
                    header.paletteOffset) &&
        ReadExactly(descriptor, table, header.transparencyCount, header.transparencyOffset);
    if (!read) {
        picture.reset();
        return AnswerStatus::kMalformed;
    }
    if (header.transparencyCount > 0) {
        FreeImage_SetTransparencyTable(dib, table, static_cast<int>(header.transparencyCount));
    }
    if (header.profileBytes > 0) {
        std::vector<BYTE> profile(header.profileBytes);
        if (!ReadExactly(descriptor, profile.data(), profile.size(), header.profileOffset)) {
            picture.reset();
            return AnswerStatus::kMalformed;
        }
        FreeImage_CreateICCProfile(dib, profile.data(), static_cast<long>(profile.size()));
    }
    // Has to follow the table, since setting a table also switches transparency on; the header's
    // flag gets the last word.
    FreeImage_SetTransparent(dib, header.transparent != 0);
    if (header.pageCount > 1) {
        RecordPages(dib, {header.page, header.pageCount, header.frameMilliseconds, header.loops});
    }
    if (header.screenWidth != 0) {
        RecordGifBlock(dib, {header.screenWidth, header.screenHeight, header.blockLeft,
                             header.blockTop, header.disposal, header.frameCount,
                             header.endsFrame != 0, header.blockFollows != 0, header.nextOffset});
    }
    FreeImage_SetDotsPerMeterX(dib, header.dotsPerMeterX);
    FreeImage_SetDotsPerMeterY(dib, header.dotsPerMeterY);
    // FreeImage keeps this record for each bitmap, with or without profile bytes, so the CMYK mark
    // survives alone. The cast loses nothing, as PictureFieldsHold allows only that one bit.
    FreeImage_GetICCProfile(dib)->flags = static_cast<WORD>(header.iccFlags);
    return AnswerStatus::kPicture;
}

}  // namespace

// The counterpart of ReadExactly: resumes after short writes and interruptions, and a size of zero
// succeeds even with null data.
bool WriteExactly(int descriptor, const void* data, std::uint64_t size, std::uint64_t offset) {
    const auto* bytes = static_cast<const BYTE*>(data);
    while (size > 0) {
        const ssize_t written = pwrite(descriptor, bytes, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::uint64_t>(written);
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

// The outcome starts as kIncomplete, so a decoder that dies after Begin leaves a file that says
// so. The page count starts at 1 because the reader refuses a picture with none.
DecodedPictureWriter::DecodedPictureWriter(int descriptor) : m_descriptor(descriptor) {
    m_header.magic = kDecodedPictureMagic;
    m_header.version = kDecodedPictureVersion;
    m_header.headerSize = sizeof(DecodedPictureHeader);
    m_header.outcome = static_cast<std::uint32_t>(DecodeOutcome::kIncomplete);
    m_header.pageCount = 1;
}

// Like the two setters below, this changes the header in memory only. The values reach the file
// with the next header write, so they must be set before the Finish call.
void DecodedPictureWriter::SetPages(std::uint32_t page, std::uint32_t count) {
    m_header.page = page;
    m_header.pageCount = count;
}

void DecodedPictureWriter::SetAnimation(std::uint32_t frameMilliseconds, std::uint32_t loops) {
    m_header.frameMilliseconds = frameMilliseconds;
    m_header.loops = loops;
}

// The reader recognises a GIF block by a screen width other than zero.
void DecodedPictureWriter::SetGifBlock(const GifBlock& block) {
    m_header.screenWidth = block.screenWidth;
    m_header.screenHeight = block.screenHeight;
    m_header.blockLeft = block.left;
    m_header.blockTop = block.top;
    m_header.disposal = block.disposal;
    m_header.frameCount = block.frameCount;
    m_header.endsFrame = block.endsFrame ? 1 : 0;
    m_header.blockFollows = block.blockFollows ? 1 : 0;
    m_header.nextOffset = block.nextOffset;
}

bool DecodedPictureWriter::WriteHeader() {
    return WriteExactly(m_descriptor, &m_header, sizeof m_header, 0);
}

// Puts a valid header in the file before any work, so the reader finds an answer even if nothing
// else gets written.
bool DecodedPictureWriter::Begin() {
    return WriteHeader();
}

bool DecodedPictureWriter::AddMessage(FREE_IMAGE_FORMAT format, const char* text, bool diagnostic) {
    // Once the slots are full, further messages are dropped and reported as success: a talkative
    // decoder does not fail for it.
    if (m_header.messageCount == kMaxDecoderMessages) {
        return true;
    }
    const std::size_t length = text ? strnlen(text, kMaxDecoderMessageLength) : 0;
    const DecoderMessageHead head{format, static_cast<std::uint32_t>(length), diagnostic ? 1u : 0u};
    // Messages are packed end to end after the header. FinishPicture places the palette behind
    // them, so a message added after it could overwrite the palette.
    const std::uint64_t at = std::uint64_t{m_header.headerSize} + m_header.messageBytes;
    if (!WriteExactly(m_descriptor, &head, sizeof head, at) ||
        !WriteExactly(m_descriptor, text, length, at + sizeof head)) {
        return false;
    }
    // Counted only once its bytes are written. If the process stops in between, the file's header
    // still describes just the earlier messages.
    m_header.messageCount += 1;
    m_header.messageBytes += static_cast<std::uint32_t>(sizeof head + length);
    return WriteHeader();
}

bool DecodedPictureWriter::FinishNotLoaded() {
    m_header.outcome = static_cast<std::uint32_t>(DecodeOutcome::kNotLoaded);
    return WriteHeader();
}

// Records only the sides and depth, with no sections behind them. For kTooLarge the reader tests
// these numbers against its own budget.
bool DecodedPictureWriter::FinishWithClaimedSize(DecodeOutcome outcome, std::uint32_t width,
                                                 std::uint32_t height, std::uint32_t bpp) {
    m_header.outcome = static_cast<std::uint32_t>(outcome);
    m_header.width = width;
    m_header.height = height;
    m_header.bpp = bpp;
    return WriteHeader();
}

bool DecodedPictureWriter::FinishTooLarge(std::uint32_t width, std::uint32_t height,
                                          std::uint32_t bpp) {
    return FinishWithClaimedSize(DecodeOutcome::kTooLarge, width, height, bpp);
}

bool DecodedPictureWriter::FinishNotAFile(FileKind kind) {
    m_header.outcome = static_cast<std::uint32_t>(DecodeOutcome::kNotAFile);
    m_header.fileKind = static_cast<std::uint32_t>(kind);
    return WriteHeader();
}

bool DecodedPictureWriter::FinishOverMemoryLimit(std::uint32_t width, std::uint32_t height,
                                                 std::uint32_t bpp) {
    return FinishWithClaimedSize(DecodeOutcome::kOverMemoryLimit, width, height, bpp);
}

// Lays out the sections, writes them and then the header. A given `pixelOffset` means that the
// pixels are already in the file at that place and are not written again; without one they are
// appended.
bool DecodedPictureWriter::FinishPicture(FIBITMAP* picture,
                                         std::optional<std::uint64_t> pixelOffset) {
    DecodedPictureHeader& h = m_header;
    h.imageType = FreeImage_GetImageType(picture);
    h.width = FreeImage_GetWidth(picture);
    h.height = FreeImage_GetHeight(picture);
    h.bpp = FreeImage_GetBPP(picture);
    h.pitch = FreeImage_GetPitch(picture);
    h.redMask = FreeImage_GetRedMask(picture);
    h.greenMask = FreeImage_GetGreenMask(picture);
    h.blueMask = FreeImage_GetBlueMask(picture);
    // Pictures without a palette record zero entries, which makes the palette section empty and
    // the table's offset equal to the palette's.
    h.paletteEntries = FreeImage_GetPalette(picture) ? FreeImage_GetColorsUsed(picture) : 0;
    h.transparencyCount =
        std::min(FreeImage_GetTransparencyCount(picture), kMaxTransparencyEntries);
    h.transparent = FreeImage_IsTransparent(picture) ? 1 : 0;
    h.dotsPerMeterX = FreeImage_GetDotsPerMeterX(picture);
    h.dotsPerMeterY = FreeImage_GetDotsPerMeterY(picture);
    h.iccFlags = FreeImage_GetICCProfile(picture)->flags & FIICC_COLOR_IS_CMYK;
    h.paletteOffset = AlignUp(std::uint64_t{h.headerSize} + h.messageBytes);
    h.transparencyOffset = h.paletteOffset + h.paletteEntries * sizeof(RGBQUAD);
    h.pixelBytes = std::uint64_t{h.pitch} * h.height;
    struct stat file {};
    if (!pixelOffset && fstat(m_descriptor, &file) != 0) {
        return false;
    }
    // Appended pixels start past both the end of the file and the table, which is not written yet
    // and may reach further. A file of 200000 bytes puts them at 200704.
    h.pixelOffset = pixelOffset ? *pixelOffset
                                : AlignUp(std::max(static_cast<std::uint64_t>(file.st_size),
                                                   h.transparencyOffset + h.transparencyCount));
    const bool written = WriteExactly(m_descriptor, FreeImage_GetPalette(picture),
                                      h.paletteEntries * sizeof(RGBQUAD), h.paletteOffset) &&
                         WriteExactly(m_descriptor, FreeImage_GetTransparencyTable(picture),
                                      h.transparencyCount, h.transparencyOffset) &&
                         (pixelOffset || WriteExactly(m_descriptor, FreeImage_GetBits(picture),
                                                      h.pixelBytes, h.pixelOffset));
    const FIICCPROFILE* profile = FreeImage_GetICCProfile(picture);
    h.profileBytes = profile->data && profile->size > 0 ? profile->size : 0;
    if (written && h.profileBytes > 0) {
        if (h.profileBytes > kMaxColourProfileBytes || fstat(m_descriptor, &file) != 0) {
            return false;
        }
        // The file is measured again because the pixels may have lengthened it. Taking the larger
        // of its end and the pixels' end keeps the profile clear of both.
        h.profileOffset = AlignUp(
            std::max(static_cast<std::uint64_t>(file.st_size), h.pixelOffset + h.pixelBytes));
        if (!WriteExactly(m_descriptor, profile->data, h.profileBytes, h.profileOffset)) {
            return false;
        }
    }
    // Set last, after every section is written, so the file does not claim a picture whose data is
    // missing.
    h.outcome = static_cast<std::uint32_t>(DecodeOutcome::kPicture);
    return written && WriteHeader();
}

DecodedAnswer ReadDecodedPicture(int descriptor, const PictureBudget& budget) {
    DecodedAnswer answer;
    struct stat file;
    DecodedPictureHeader header;
    // Sealing comes first: the size and header read after it can no longer change between being
    // checked and being used. A failure here returns the answer with its initial status.
    if (!SealAgainstChange(descriptor) || fstat(descriptor, &file) != 0 ||
        file.st_size < static_cast<off_t>(sizeof header) ||
        !ReadExactly(descriptor, &header, sizeof header, 0) ||
        header.magic != kDecodedPictureMagic || header.version != kDecodedPictureVersion ||
        header.headerSize != sizeof header) {
        return answer;
    }
    const auto fileSize = static_cast<std::uint64_t>(file.st_size);
    if (!ReadMessages(descriptor, header, fileSize, answer.messages)) {
        answer.messages.clear();
        return answer;
    }
    switch (static_cast<DecodeOutcome>(header.outcome)) {
        case DecodeOutcome::kIncomplete:
            answer.status = AnswerStatus::kIncomplete;
            break;
        case DecodeOutcome::kNotLoaded:
            answer.status = AnswerStatus::kNotLoaded;
            break;
        case DecodeOutcome::kTooLarge:
            // The claim must hold against the reader's own budget too. A size that this budget
            // admits leaves the status as it was.
            if (!budget.Admits(header.width, header.height, header.bpp)) {
                answer.status = AnswerStatus::kTooLarge;
                answer.width = header.width;
                answer.height = header.height;
                answer.bpp = header.bpp;
            }
            break;
        case DecodeOutcome::kNotAFile:
            // The number is checked against the first and last kinds before it is cast, so the
            // answer holds no value outside that range.
            if (header.fileKind >= static_cast<std::uint32_t>(FileKind::kPipe) &&
                header.fileKind <= static_cast<std::uint32_t>(FileKind::kBlockDevice)) {
                answer.status = AnswerStatus::kNotAFile;
                answer.fileKind = static_cast<FileKind>(header.fileKind);
            }
            break;
        case DecodeOutcome::kOverMemoryLimit:
            answer.status = AnswerStatus::kOverMemoryLimit;
            answer.width = header.width;
            answer.height = header.height;
            answer.bpp = header.bpp;
            break;
        case DecodeOutcome::kPicture:
            // RebuildPicture relies on these checks for its casts, its mapping length and its
            // reads, so it must not run without them.
            if (PictureFieldsHold(header, fileSize, budget)) {
                answer.status = RebuildPicture(descriptor, header, answer.picture);
            }
            break;
    }
    // RebuildPicture can also find an answer malformed, after the messages were read; an answer
    // that is not believed hands on none of its messages.
    if (answer.status == AnswerStatus::kMalformed) {
        answer.messages.clear();
    }
    return answer;
}
