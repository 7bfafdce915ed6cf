// korvel-decode: loads one picture file for the viewer, in a process of its own, and hands it
// back through the memory file on kAnswerDescriptor (see DecodedPicture.h).
//
// The loader starts it ahead of time; it waits for its request on kRequestDescriptor, then
// limits itself before it touches the file: whatever a hostile file makes FreeImage do, it does
// within this process's address space and processor time.
#include "loading/ClaimedSize.h"
#include "loading/ColourProfile.h"
#include "loading/DecodeRequest.h"
#include "loading/DecodedPicture.h"
#include "loading/PicturePages.h"
#include "loading/decoder/AnswerArena.h"
#include "loading/decoder/BitmapBudget.h"
#include "loading/decoder/BmpRewrite.h"
#include "loading/decoder/GifLayout.h"
#include "loading/decoder/InkLoad.h"
#include "loading/decoder/JpegBandLoad.h"
#include "loading/decoder/JpegMetadata.h"
#include "loading/decoder/LargestIcon.h"
#include "loading/decoder/LibraryDiagnostics.h"
#include "loading/decoder/LoadFlags.h"
#include "loading/decoder/Orientation.h"
#include "loading/decoder/PngProfile.h"
#include "loading/decoder/ProcessorLimit.h"
#include "platform/thread/Processors.h"

#include <FreeImage.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// How far the bytes held grow before the limit is worked out again.
constexpr std::uint64_t kHeldBytesStep = std::uint64_t{16} << 20;
// What a JPEG read in bands leaves of the memory limit for everything but its coefficients and
// its picture.
constexpr std::uint64_t kBandLoadAllowance = std::uint64_t{32} << 20;

DecodedPictureWriter* answer = nullptr;
bool recording = true;

std::mutex processorMutex;
std::uint64_t processorCeiling = 0;
std::uint64_t processorLimit = 0;
std::uint64_t fileBytes = 0;
std::optional<ClaimedSize> headerSize;

void DLL_CALLCONV RecordMessage(FREE_IMAGE_FORMAT format, const char* message) {
    if (recording) {
        answer->AddMessage(format, message);
    }
}

bool SetLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    return setrlimit(resource, &limit) == 0;
}

// Only ever raised: the soft processor limit signals SIGXCPU, which the loader reports as out
// of time; the hard limit, a second past the ceiling, ends a decoder that ignores it.
void AllowProcessorTimeFor(std::uint64_t pixelBytes) {
    std::lock_guard lock(processorMutex);
    const std::uint64_t seconds = ProcessorSecondsFor(fileBytes, pixelBytes, processorCeiling);
    if (seconds > processorLimit) {
        processorLimit = seconds;
        SetLimit(RLIMIT_CPU, seconds, processorCeiling + 1);
    }
}

void HeldBytesGrew(std::uint64_t held) {
    AllowProcessorTimeFor(held);
}

// A crash leaves no core file behind.
bool LimitThisProcess(const DecodeRequest& request) {
    processorCeiling = std::max<std::uint64_t>(request.processorSeconds, 1);
    AllowProcessorTimeFor(0);
    return SetLimit(RLIMIT_AS, request.addressSpaceBytes, request.addressSpaceBytes) &&
           processorLimit > 0 && SetLimit(RLIMIT_CORE, 0, 0);
}

int Answered(bool written) {
    return written ? kDecoderAnswered : kDecoderCannotAnswer;
}

// A load that failed after a refusal failed for its size: the size the header claimed, else
// that of the last bitmap FreeImage asked for, else none.
int AnswerFailedLoad() {
    if (const std::optional<ClaimedSize> refused = RefusedBitmapSize()) {
        return Answered(answer->FinishTooLarge(refused->width, refused->height, refused->bpp));
    }
    if (AllocationRefused()) {
        const ClaimedSize size = headerSize.value_or(LastBitmapSize().value_or(ClaimedSize{}));
        return Answered(answer->FinishOverMemoryLimit(size.width, size.height, size.bpp));
    }
    return Answered(answer->FinishNotLoaded());
}

// C++ allocations that fail end here rather than as an exception that a reader may swallow.
[[noreturn]] void OutOfMemory() {
    if (answer && (AllocationRefused() || RefusedBitmapSize())) {
        const int outcome = AnswerFailedLoad();
        ReleaseAnswerMappings();
        _exit(outcome);
    }
    _exit(kDecoderOutOfMemory);
}

// Everything up to the end of the stream; empty when it ended without a request.
bool ReadRequest(std::string& message) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(kRequestDescriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        message.append(buffer, static_cast<std::size_t>(got));
        if (message.size() > kMaxRequestBytes) {
            return false;
        }
    }
}

FREE_IMAGE_FORMAT FormatOf(const char* path) {
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path, 0);
    if (format == FIF_UNKNOWN) {
        format = FreeImage_GetFIFFromFilename(path);
    }
    return format;
}

std::optional<FileKind> NotAFile(const char* path) {
    struct stat file {};
    if (stat(path, &file) != 0) {
        return std::nullopt;
    }
    fileBytes = S_ISREG(file.st_mode) ? static_cast<std::uint64_t>(file.st_size) : 0;
    if (S_ISFIFO(file.st_mode)) {
        return FileKind::kPipe;
    }
    if (S_ISSOCK(file.st_mode)) {
        return FileKind::kSocket;
    }
    if (S_ISCHR(file.st_mode)) {
        return FileKind::kCharacterDevice;
    }
    if (S_ISBLK(file.st_mode)) {
        return FileKind::kBlockDevice;
    }
    return std::nullopt;
}

std::optional<ClaimedSize> OwnHeaderSize(FREE_IMAGE_FORMAT format, const DecodeRequest& request) {
    const int file = open(request.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (file < 0) {
        return std::nullopt;
    }
    const auto read = [file](std::uint64_t offset, void* into, std::size_t size) {
        const ssize_t got = pread(file, into, size, static_cast<off_t>(offset));
        return got > 0 ? static_cast<std::size_t>(got) : std::size_t{0};
    };
    std::optional<ClaimedSize> size = ReadClaimedSize(format, request.flags, read);
    close(file);
    return size;
}

// The size the file claims before any of its pixels is decoded: from our own reading where
// FreeImage has no header-only read or a costly one, else from FreeImage's, whose messages are
// not the load's and are dropped. None when the header does not say; that is no size that fits.
std::optional<ClaimedSize> HeaderSize(FREE_IMAGE_FORMAT format, const DecodeRequest& request) {
    if (ReadsClaimedSize(format)) {
        if (std::optional<ClaimedSize> size = OwnHeaderSize(format, request)) {
            return size;
        }
    }
    if (!FreeImage_FIFSupportsNoPixels(format)) {
        return std::nullopt;
    }
    recording = false;
    FIBITMAP* header =
        FreeImage_Load(format, request.path.c_str(), request.flags | FIF_LOAD_NOPIXELS);
    recording = true;
    if (!header) {
        return std::nullopt;
    }
    const ClaimedSize size{FreeImage_GetWidth(header), FreeImage_GetHeight(header),
                           FreeImage_GetBPP(header)};
    FreeImage_Unload(header);
    return size;
}

// The block malloc gave for a bitmap's header, palette and pixels, or null. FreeImage aligns
// that block itself: it asks malloc for 32 bytes more, starts its data within them, and keeps
// malloc's block in the word just before the data, for the free. Anything else found there is
// no block of this bitmap, and the check is left to the free.
const void* BitmapBlock(FIBITMAP* picture) {
    const auto* data = static_cast<const char*>(picture->data);
    const char* block = nullptr;
    std::memcpy(&block, data - sizeof block, sizeof block);
    return block < data && data - block <= 32 ? block : nullptr;
}

// FreeImage's bitmap block is large enough to be in the answer file already, unless the picture
// is small; then its pixels are copied in. A small block that a run past its end has damaged
// ends the decoder here, before it answers.
bool FinishPicture(FIBITMAP* picture) {
    const BYTE* bits = FreeImage_GetBits(picture);
    if (!bits) {
        return false;
    }
    CheckBlockGuard(BitmapBlock(picture));
    CheckBlockGuard(FreeImage_GetICCProfile(picture)->data);
    std::optional<std::uint64_t> offset = AnswerFileOffsetOf(bits);
    if (offset) {
        KeepInAnswerFile(bits);
    } else {
        const std::size_t bytes =
            std::size_t{FreeImage_GetPitch(picture)} * FreeImage_GetHeight(picture);
        void* copy = AllocateInAnswerFile(bytes);
        if (!copy) {
            return false;
        }
        std::memcpy(copy, bits, bytes);
        offset = AnswerFileOffsetOf(copy);
    }
    return answer->FinishPicture(picture, offset);
}

// A 32-bit BMP's fourth byte is reserved, and most leave it 0, which FreeImage reads as alpha:
// the picture would show nothing at all. Such a picture is opaque.
bool UnusedFourthBytes(FIBITMAP* picture) {
    if (FreeImage_GetImageType(picture) != FIT_BITMAP || FreeImage_GetBPP(picture) != 32) {
        return false;
    }
    for (unsigned y = 0; y < FreeImage_GetHeight(picture); ++y) {
        const BYTE* row = FreeImage_GetScanLine(picture, static_cast<int>(y));
        for (unsigned x = 0; x < FreeImage_GetWidth(picture); ++x) {
            if (row[4 * x + FI_RGBA_ALPHA] != 0) {
                return false;
            }
        }
    }
    return true;
}

void MakeOpaque(FIBITMAP* picture) {
    for (unsigned y = 0; y < FreeImage_GetHeight(picture); ++y) {
        BYTE* row = FreeImage_GetScanLine(picture, static_cast<int>(y));
        for (unsigned x = 0; x < FreeImage_GetWidth(picture); ++x) {
            row[4 * x + FI_RGBA_ALPHA] = 0xFF;
        }
    }
}

// A BMP that FreeImage would refuse is read from its classic rewrite; any other file, and a
// BMP too large for the budget, as it is.
FIBITMAP* Load(FREE_IMAGE_FORMAT format, const DecodeRequest& request) {
    const char* path = request.path.c_str();
    const int flags = DecodeFlags(format, request.flags);
    if (format != FIF_BMP) {
        return FreeImage_Load(format, path, flags);
    }
    std::optional<std::vector<BYTE>> rewritten;
    if (std::FILE* file = std::fopen(path, "rb")) {
        std::vector<BYTE> bytes;
        if (std::fseek(file, 0, SEEK_END) == 0) {
            const long size = std::ftell(file);
            if (size > 0 &&
                static_cast<std::uint64_t>(size) <= request.budget.maxPixelBytes + 4096 &&
                std::fseek(file, 0, SEEK_SET) == 0) {
                bytes.resize(static_cast<std::size_t>(size));
                bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
            }
        }
        std::fclose(file);
        rewritten = RewriteBmp(bytes, request.budget);
    }
    if (!rewritten) {
        return FreeImage_Load(format, path, flags);
    }
    FIMEMORY* memory =
        FreeImage_OpenMemory(rewritten->data(), static_cast<DWORD>(rewritten->size()));
    FIBITMAP* picture = memory ? FreeImage_LoadFromMemory(FIF_BMP, memory, flags) : nullptr;
    FreeImage_CloseMemory(memory);
    return picture;
}

// A JPEG read once and rebuilt on every processor the decoder may run on, where it can be
// (JpegBandLoad.h); null when it is declined. FreeImage reads the metadata from the file's own
// segments (JpegMetadata.h); its messages there are not the load's, which follows on a decline.
FIBITMAP* LoadInBands(const DecodeRequest& request) {
    const std::uint64_t limit = DecoderMemoryLimit(request.budget);
    if (limit <= kBandLoadAllowance) {
        return nullptr;
    }
    recording = false;
    FIBITMAP* header = LoadJpegMetadata(request.path.c_str(), DecodeFlags(FIF_JPEG, request.flags));
    recording = true;
    if (!header) {
        return nullptr;
    }
    JpegBandLoad load;
    load.header = header;
    load.threads = AllowedProcessors();
    load.memoryBytes = limit - kBandLoadAllowance;
    load.allocatePixels = [](std::size_t bytes) { return AllocateInAnswerFile(bytes, false); };
    load.releasePixels = free;
    load.storeRows = [](BYTE* pixels, std::size_t offset, const BYTE* rows, std::size_t bytes) {
        const std::optional<std::uint64_t> at = AnswerFileOffsetOf(pixels);
        return at && WriteExactly(kAnswerDescriptor, rows, bytes, *at + offset);
    };
    FIBITMAP* picture = nullptr;
    {
        const ScratchAllocations scratch;
        picture = LoadJpegInBands(request.path.c_str(), load);
    }
    FreeImage_Unload(header);
    return picture;
}

bool IsFileOfPages(FREE_IMAGE_FORMAT format) {
    return format == FIF_TIFF || format == FIF_ICO;
}

// The page a request names; the opening page is the first but of an icon.
unsigned PageToShow(FREE_IMAGE_FORMAT format, const DecodeRequest& request) {
    if (request.page != kOpeningPage) {
        return request.page;
    }
    return format == FIF_ICO ? LargestIconEntry(request.path.c_str(), request.flags) : 0;
}

// The file's pages, and the one to show when that is not the first: FreeImage_Load reads
// only the first.
FIBITMAP* OpenPages(FREE_IMAGE_FORMAT format, const DecodeRequest& request, unsigned shown,
                    unsigned& pages) {
    FIMULTIBITMAP* file = FreeImage_OpenMultiBitmap(format, request.path.c_str(), FALSE, TRUE, TRUE,
                                                    DecodeFlags(format, request.flags));
    if (!file) {
        return nullptr;
    }
    pages = static_cast<unsigned>(std::max(FreeImage_GetPageCount(file), 0));
    FIBITMAP* copy = nullptr;
    if (shown > 0 && shown < pages) {
        if (FIBITMAP* page = FreeImage_LockPage(file, static_cast<int>(shown))) {
            copy = FreeImage_Clone(page);
            FreeImage_UnlockPage(file, page, FALSE);
        }
    }
    FreeImage_CloseMultiBitmap(file, 0);
    return copy;
}

// A GIF block's delay in milliseconds, its place and disposal, and on the first block how
// often the whole plays.
std::uint32_t AnimationValue(FIBITMAP* picture, const char* key) {
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_ANIMATION, picture, key, &tag) || !tag ||
        FreeImage_GetTagCount(tag) < 1) {
        return 0;
    }
    const void* value = FreeImage_GetTagValue(tag);
    switch (FreeImage_GetTagType(tag)) {
        case FIDT_LONG:
            return *static_cast<const DWORD*>(value);
        case FIDT_SHORT:
            return *static_cast<const WORD*>(value);
        case FIDT_BYTE:
            return *static_cast<const BYTE*>(value);
        default:
            return 0;
    }
}

// A GIF's page is one of its image blocks, read alone from where the block before it ended,
// or from the first on when that is not known: FreeImage would walk the whole file first.
FIBITMAP* LoadGifBlock(const DecodeRequest& request, unsigned page,
                       std::optional<GifBlockBytes>& block) {
    std::uint64_t offset = request.offset;
    const unsigned walked = offset == 0 ? page : 0;
    for (unsigned skipped = 0; skipped < walked; ++skipped) {
        block = ReadGifBlockAt(request.path, offset);
        if (!block) {
            return nullptr;
        }
        offset = block->end;
    }
    block = ReadGifBlockAt(request.path, offset);
    if (!block) {
        return nullptr;
    }
    FIMEMORY* memory =
        FreeImage_OpenMemory(block->file.data(), static_cast<DWORD>(block->file.size()));
    FIBITMAP* picture =
        memory ? FreeImage_LoadFromMemory(FIF_GIF, memory, DecodeFlags(FIF_GIF, request.flags))
               : nullptr;
    FreeImage_CloseMemory(memory);
    return picture;
}

// The loader plays the blocks onto the logical screen at 32 bits, so a screen past the budget
// is refused: the decoder's exit then. A screen of no size is taken to be the block's reach.
std::optional<int> AnswerGifBlock(FIBITMAP* picture, const DecodeRequest& request, unsigned page,
                                  GifBlockBytes& block) {
    if (block.screenWidth == 0 || block.screenHeight == 0) {
        block.screenWidth = AnimationValue(picture, "FrameLeft") + FreeImage_GetWidth(picture);
        block.screenHeight = AnimationValue(picture, "FrameTop") + FreeImage_GetHeight(picture);
    }
    if (!request.budget.Admits(block.screenWidth, block.screenHeight, 32)) {
        return Answered(answer->FinishTooLarge(block.screenWidth, block.screenHeight, 32));
    }
    const unsigned frames = page == 0 ? std::max(FrameCountOf(request.path).value_or(1), 1u) : 0;
    answer->SetPages(page, page + (block.blockFollows ? 2 : 1));
    answer->SetAnimation(AnimationValue(picture, "FrameTime"), AnimationValue(picture, "Loop"));
    answer->SetGifBlock(
        {block.screenWidth, block.screenHeight, AnimationValue(picture, "FrameLeft"),
         AnimationValue(picture, "FrameTop"), AnimationValue(picture, "DisposalMethod"), frames,
         EndsFrame(block.delayed, block.blockFollows), block.blockFollows, block.end});
    return std::nullopt;
}

// Nothing that is not a file is opened: a pipe or a device would block the decoder, or feed
// it for ever. Where the header tells the size, nothing larger than the budget is decoded at
// all; elsewhere the bitmap budget and the allocator's limit stop it.
int Decode(const DecodeRequest& request) {
    const char* path = request.path.c_str();
    if (const std::optional<FileKind> kind = NotAFile(path)) {
        return Answered(answer->FinishNotAFile(*kind));
    }
    AllowProcessorTimeFor(0);
    const FREE_IMAGE_FORMAT format = FormatOf(path);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
        return Answered(answer->FinishNotLoaded());
    }
    headerSize = HeaderSize(format, request);
    if (headerSize) {
        if (!request.budget.Admits(headerSize->width, headerSize->height, headerSize->bpp)) {
            return Answered(
                answer->FinishTooLarge(headerSize->width, headerSize->height, headerSize->bpp));
        }
        AllowProcessorTimeFor(
            DecodedPixelBytes(headerSize->width, headerSize->height, headerSize->bpp));
    } else if (AllocationRefused() || RefusedBitmapSize()) {
        return AnswerFailedLoad();
    }
    unsigned pages = 1;
    FIBITMAP* picture = nullptr;
    // Looking through the file's pages says nothing of the first, which is loaded on its own.
    recording = false;
    const unsigned shown = PageToShow(format, request);
    std::optional<GifBlockBytes> gifBlock;
    if (format == FIF_GIF) {
        recording = true;
        picture = LoadGifBlock(request, shown, gifBlock);
    } else if (IsFileOfPages(format)) {
        recording = shown > 0;
        picture = OpenPages(format, request, shown, pages);
    }
    recording = true;
    // Pixels of the band load are the decoder's own block, which FreeImage never frees.
    BYTE* bandPixels = nullptr;
    if (shown == 0 && format == FIF_JPEG) {
        picture = LoadInBands(request);
        bandPixels = picture ? FreeImage_GetBits(picture) : nullptr;
    }
    if (shown == 0 && format != FIF_GIF && !picture) {
        picture = Load(format, request);
    }
    if (!picture) {
        return AnswerFailedLoad();
    }
    answer->SetPages(shown, std::max(pages, 1u));
    if (gifBlock) {
        if (const std::optional<int> refused = AnswerGifBlock(picture, request, shown, *gifBlock)) {
            FreeImage_Unload(picture);
            return *refused;
        }
    }
    picture = Upright(picture, RecordedOrientation(picture, format, path, shown));
    if (!picture) {
        OutOfMemory();
    }
    if (bandPixels && FreeImage_GetBits(picture) != bandPixels) {
        free(bandPixels);
    }
    if (format == FIF_PNG && !FreeImage_GetICCProfile(picture)->data) {
        std::vector<BYTE> png = PngProfile(path);
        if (!png.empty()) {
            FreeImage_CreateICCProfile(picture, png.data(), static_cast<long>(png.size()));
        }
    }
    if (format == FIF_BMP && UnusedFourthBytes(picture)) {
        MakeOpaque(picture);
    }
    picture = InksOnlyWithProfile(picture, format, path);
    if (!picture) {
        OutOfMemory();
    }
    const FIICCPROFILE* profile = FreeImage_GetICCProfile(picture);
    if (profile->data && (profile->size > kMaxColourProfileBytes ||
                          !IsReadableProfile(profile->data, profile->size))) {
        FreeImage_DestroyICCProfile(picture);
    }
    const unsigned width = FreeImage_GetWidth(picture);
    const unsigned height = FreeImage_GetHeight(picture);
    const unsigned bpp = FreeImage_GetBPP(picture);
    const bool written = request.budget.Admits(width, height, bpp)
                             ? FinishPicture(picture)
                             : answer->FinishTooLarge(width, height, bpp);
    // Every free checks its block's guard (BlockGuard.h): a decode that overran a buffer it
    // did not answer with ends here, as a crash, and not as a picture.
    FreeImage_Unload(picture);
    return Answered(written);
}

}  // namespace

int main() {
    std::string message;
    if (!ReadRequest(message)) {
        return kDecoderBadRequest;
    }
    if (message.empty()) {
        return kDecoderNotNeeded;
    }
    const std::optional<DecodeRequest> request = DecodeRequest::FromMessage(message);
    if (!request || !LimitThisProcess(*request)) {
        return kDecoderBadRequest;
    }
    std::set_new_handler(OutOfMemory);
    DecodedPictureWriter writer(kAnswerDescriptor);
    if (!writer.Begin()) {
        return kDecoderCannotAnswer;
    }
    answer = &writer;
    StartAnswerArena(kAnswerDescriptor, kAnswerAreaBytes);
    HoldBitmapsToBudget(request->budget);
    LimitAllocations(DecoderMemoryLimit(request->budget), kHeldBytesStep, HeldBytesGrew);
    FreeImage_SetOutputMessage(RecordMessage);
    RecordLibraryDiagnostics(writer);
    const int outcome = Decode(*request);
    ReleaseAnswerMappings();
    return outcome;
}
