#include "tools/Thumbnail.h"

#include "display/Canvas.h"
#include "display/Checkerboard.h"
#include "display/RescaleModes.h"
#include "display/Zoom.h"
#include "loading/SafeWrite.h"
#include "pixels/PixelLayout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The screen's format: what the view's paint copies the canvas into.
BitmapHandle TrueColourCopy(CDC& canvasDC, int width, int height) {
    void* bits = nullptr;
    HBITMAP section = CreateTrueColourSection(width, height, &bits);
    if (!section) {
        return nullptr;
    }
    CBitmap screen;
    screen.Attach(section);
    CDC screenDC;
    screenDC.CreateCompatibleDC(nullptr);
    screenDC.SelectObject(&screen);
    screenDC.BitBlt(0, 0, width, height, &canvasDC, 0, 0, SRCCOPY);

    BitmapHandle copy(FreeImage_Allocate(width, height, 24));
    if (copy) {
        // Both are bottom-up with 4-byte strides.
        const std::uint32_t stride = RowStride(static_cast<std::uint32_t>(width), 24);
        for (int y = 0; y < height; ++y) {
            std::memcpy(FreeImage_GetScanLine(copy.get(), y),
                        static_cast<const BYTE*>(bits) + static_cast<std::size_t>(y) * stride,
                        static_cast<std::size_t>(width) * 3);
        }
    }
    screenDC.DeleteDC();
    return copy;
}

// FreeImage writes its comments as iTXt chunks; the thumbnail caches read tEXt, so the chunks
// are put in by hand, right after the header chunk.
constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kHeaderChunkBytes = 4 + 4 + 13 + 4;

std::uint32_t Crc32(const BYTE* bytes, std::size_t count, std::uint32_t crc = 0xFFFFFFFFu) {
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return crc;
}

void PutBigEndian(std::vector<BYTE>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<BYTE>(value >> shift));
    }
}

void PutTextChunk(std::vector<BYTE>& out, const std::string& key, const std::string& value) {
    std::vector<BYTE> body = {'t', 'E', 'X', 't'};
    body.insert(body.end(), key.begin(), key.end());
    body.push_back(0);
    body.insert(body.end(), value.begin(), value.end());
    PutBigEndian(out, static_cast<std::uint32_t>(body.size() - 4));
    out.insert(out.end(), body.begin(), body.end());
    PutBigEndian(out, ~Crc32(body.data(), body.size()));
}

// The PNG FreeImage makes of bitmap; empty when it makes none.
std::vector<BYTE> EncodedPng(FIBITMAP* bitmap) {
    std::vector<BYTE> png;
    FIMEMORY* memory = FreeImage_OpenMemory();
    BYTE* data = nullptr;
    DWORD size = 0;
    if (memory && FreeImage_SaveToMemory(FIF_PNG, bitmap, memory, 0) &&
        FreeImage_AcquireMemory(memory, &data, &size)) {
        png.assign(data, data + size);
    }
    if (memory) {
        FreeImage_CloseMemory(memory);
    }
    return png;
}

// The empty regular file at path, open for writing; -1 when path names anything else. It is
// opened without blocking, so that a FIFO with no reader is refused rather than waited for.
int OpenEmptyFile(const std::string& path) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat file {};
    if (descriptor >= 0 &&
        (fstat(descriptor, &file) != 0 || !S_ISREG(file.st_mode) || file.st_size != 0)) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

bool WriteAll(int descriptor, const std::vector<BYTE>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t wrote = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

BitmapHandle RenderThumbnail(FIBITMAP* picture, RescaleMode mode, int side, FIBITMAP* alpha) {
    const std::uint32_t width = FreeImage_GetWidth(picture);
    const std::uint32_t height = FreeImage_GetHeight(picture);
    const float divisor = ComputeFitDivisor(width, height, side, side).divisor;
    const std::uint32_t scaledWidth = ScaledSide(width, divisor);
    const std::uint32_t scaledHeight = ScaledSide(height, divisor);

    // A canvas of the scaled picture's own size: the scaler's window is the whole picture, so
    // no background is left around it.
    CDC canvasDC;
    canvasDC.CreateCompatibleDC(nullptr);
    Canvas canvas;
    BitmapHandle thumbnail;
    if (canvas.Build(picture, scaledWidth, scaledHeight, canvasDC)) {
        const ScaleRequest request = FrameRequest(picture, scaledWidth, scaledHeight, scaledWidth,
                                                  scaledHeight, canvas.bits, canvas.palette);
        if (ScaleInMode(mode, divisor, request) &&
            (!alpha || CompositeOverCheckerboard(mode, divisor, request, alpha, 0, 0))) {
            thumbnail = TrueColourCopy(canvasDC, static_cast<int>(scaledWidth),
                                       static_cast<int>(scaledHeight));
        }
    }
    canvas.ReleaseBitmap(canvasDC);
    return thumbnail;
}

bool ReadThumbnailOrigin(const std::string& picturePath, ThumbnailOrigin& origin) {
    struct stat status {};
    if (stat(picturePath.c_str(), &status) != 0) {
        return false;
    }
    origin.mtime = static_cast<long long>(status.st_mtime);
    origin.size = static_cast<long long>(status.st_size);
    return true;
}

bool SaveThumbnail(FIBITMAP* thumbnail, const ThumbnailOrigin& origin, const std::string& path) {
    const std::vector<BYTE> png = EncodedPng(thumbnail);
    if (png.size() < kSignatureBytes + kHeaderChunkBytes) {
        return false;
    }
    const auto afterHeader = png.begin() + kSignatureBytes + kHeaderChunkBytes;
    std::vector<BYTE> file(png.begin(), afterHeader);
    PutTextChunk(file, "Thumb::URI", origin.uri);
    PutTextChunk(file, "Thumb::MTime", std::to_string(origin.mtime));
    PutTextChunk(file, "Thumb::Size", std::to_string(origin.size));
    PutTextChunk(file, "Thumb::Image::Width", std::to_string(origin.width));
    PutTextChunk(file, "Thumb::Image::Height", std::to_string(origin.height));
    PutTextChunk(file, "Software", origin.software);
    file.insert(file.end(), afterHeader, png.end());
    // An empty file is the one a thumbnailer's caller made for the thumbnail, and the caller may
    // read it through the descriptor it made it with (tumbler does): the thumbnail goes into
    // that very file, which the caller reads only once the thumbnailer has ended.
    if (const int made = OpenEmptyFile(path); made >= 0) {
        const bool written = WriteAll(made, file);
        return close(made) == 0 && written;
    }
    // Any other file is replaced only once the new one is whole: a thumbnail cache never sees
    // half a file.
    return SafeWriteFile(path, [&file](std::FILE* stream) {
               return std::fwrite(file.data(), 1, file.size(), stream) == file.size();
           }) == 0;
}
