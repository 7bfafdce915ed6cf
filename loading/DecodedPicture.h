// The decoder's answer: a memory file that the decoder fills and the loader reads after the
// decoder has ended.
//
// Layout: a fixed header at offset 0, FreeImage's messages right after it (appended while the
// decoder runs, so that they survive a crash), then the palette and the transparency table, all
// within the first kAnswerAreaBytes. The pixel rows lie at the offset the header gives: where
// the decoder's allocator put FreeImage's own bitmap, past the answer area. The picture's colour
// profile, when it has one, is appended after everything else. The header is
// rewritten after every message and last of all when the outcome is known; until then the
// outcome stays kIncomplete.
//
// The reader trusts nothing: the decoder runs on hostile input and may have been subverted. It
// seals the file against change before it looks at it, and maps the pixels instead of copying.
#pragma once

#include "loading/GifBlock.h"
#include "loading/LoadPicture.h"
#include "loading/PictureBudget.h"

#include <FreeImage.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr std::uint32_t kDecodedPictureMagic = 0x4144564B;  // "KVDA" in the file
constexpr std::uint32_t kDecodedPictureVersion = 7;

// A flood of messages would become a flood of message boxes.
constexpr std::uint32_t kMaxDecoderMessages = 16;
constexpr std::uint32_t kMaxDecoderMessageLength = 4096;

// Colour profiles are a few kilobytes; the largest printer profiles stay well below this.
constexpr std::uint64_t kMaxColourProfileBytes = 4 * 1024 * 1024;

// The header, the messages, the palette and the transparency table fit in here; the decoder's
// allocator hands out what follows.
constexpr std::uint64_t kAnswerAreaBytes = 128 * 1024;

// FreeImage starts its pixel rows on 16-byte boundaries, and the scalers read words from them.
constexpr std::uint64_t kPixelAlignment = 16;

enum class DecodeOutcome : std::uint32_t {
    kIncomplete = 0,
    kPicture = 1,
    kNotLoaded = 2,
    kTooLarge = 3,
    // The file is a pipe, a socket or a device; fileKind says which.
    kNotAFile = 4,
    // The decoder's allocator refused to go past its limit. width, height and bpp are the size
    // the picture claimed, or 0 when it claimed none before the refusal.
    kOverMemoryLimit = 5,
};

// What kNotAFile found, from the file's mode.
enum class FileKind : std::uint32_t {
    kFile = 0,
    kPipe = 1,
    kSocket = 2,
    kCharacterDevice = 3,
    kBlockDevice = 4,
};

struct DecodedPictureHeader {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t headerSize;
    std::uint32_t outcome;
    std::uint32_t messageCount;
    std::uint32_t messageBytes;
    std::int32_t imageType;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t bpp;
    std::uint32_t pitch;
    std::uint32_t redMask;
    std::uint32_t greenMask;
    std::uint32_t blueMask;
    std::uint32_t paletteEntries;
    std::uint32_t transparencyCount;
    std::uint32_t transparent;
    std::uint32_t dotsPerMeterX;
    std::uint32_t dotsPerMeterY;
    std::uint32_t iccFlags;
    std::uint32_t fileKind;
    std::uint32_t reserved;
    std::uint64_t paletteOffset;
    std::uint64_t transparencyOffset;
    std::uint64_t pixelOffset;
    std::uint64_t pixelBytes;
    std::uint64_t profileOffset;
    std::uint64_t profileBytes;
    std::uint32_t page;
    std::uint32_t pageCount;
    std::uint32_t frameMilliseconds;
    std::uint32_t loops;
    // A GIF's block: where it goes on the logical screen, whether it ends its displayed frame,
    // and where the next block lies. A screen
    // width of 0 says the picture is no GIF block.
    std::uint32_t screenWidth;
    std::uint32_t screenHeight;
    std::uint32_t blockLeft;
    std::uint32_t blockTop;
    std::uint32_t disposal;
    std::uint32_t frameCount;
    std::uint32_t endsFrame;
    std::uint32_t blockFollows;
    std::uint64_t nextOffset;
};

// Each message: this head, then `length` bytes of text without a terminating zero.
struct DecoderMessageHead {
    std::int32_t format;
    std::uint32_t length;
    // 0 for FreeImage's own messages, 1 for what the libraries under it reported to their own
    // handlers (libtiff's warnings and errors).
    std::uint32_t diagnostic;
};

struct DecoderMessage {
    FREE_IMAGE_FORMAT format;
    std::string text;
    bool diagnostic = false;
    bool operator==(const DecoderMessage&) const = default;
};

// Writes all `size` bytes at `offset` of the file on `descriptor`, past interruptions.
bool WriteExactly(int descriptor, const void* data, std::uint64_t size, std::uint64_t offset);

// Written by the decoder, in this order: Begin, any number of AddMessage, one Finish….
// Every call reports whether the memory file took the write.
class DecodedPictureWriter {
  public:
    explicit DecodedPictureWriter(int descriptor);

    bool Begin();
    bool AddMessage(FREE_IMAGE_FORMAT format, const char* text, bool diagnostic = false);
    bool FinishNotLoaded();
    bool FinishTooLarge(std::uint32_t width, std::uint32_t height, std::uint32_t bpp);
    bool FinishNotAFile(FileKind kind);
    bool FinishOverMemoryLimit(std::uint32_t width, std::uint32_t height, std::uint32_t bpp);
    // `pixelOffset` says where the file already holds the picture's pixel rows; without it they
    // are written after everything else in the file.
    bool FinishPicture(FIBITMAP* picture, std::optional<std::uint64_t> pixelOffset = {});
    // Before FinishPicture, for a page of a file of pages; a picture is otherwise page 0 of 1.
    void SetPages(std::uint32_t page, std::uint32_t count);
    // Before FinishPicture, for a frame of an animation.
    void SetAnimation(std::uint32_t frameMilliseconds, std::uint32_t loops);
    // Before FinishPicture, for a GIF's image block.
    void SetGifBlock(const GifBlock& block);

  private:
    bool WriteHeader();
    // An outcome that says the size the picture claimed.
    bool FinishWithClaimedSize(DecodeOutcome outcome, std::uint32_t width, std::uint32_t height,
                               std::uint32_t bpp);

    int m_descriptor;
    DecodedPictureHeader m_header{};
};

enum class AnswerStatus {
    kMalformed,   // no usable header, or one that contradicts itself or the file
    kIncomplete,  // the decoder ended before it gave an outcome; its messages are valid
    kPicture,
    kNotLoaded,
    kTooLarge,  // width, height and bpp say how large
    kNoMemory,  // well formed, but the loader could not map the pixels or allocate the bitmap
    kNotAFile,  // fileKind says what it is instead
    kOverMemoryLimit,  // width, height and bpp are the claimed size, 0 when none was claimed
};

struct DecodedAnswer {
    AnswerStatus status = AnswerStatus::kMalformed;
    std::vector<DecoderMessage> messages;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bpp = 0;
    FileKind fileKind = FileKind::kFile;
    LoadedPictureHandle picture;
};

// Seals the answer in `descriptor` against writes and changes of size, reads it and, for a
// picture within the budget, makes a bitmap over a private mapping of its pixel rows. Call it
// once nobody else may still write the file: the seal fails while a shared writable mapping of
// it exists anywhere, and the answer then counts as malformed. The file must allow sealing.
DecodedAnswer ReadDecodedPicture(int descriptor, const PictureBudget& budget);
