/*
 * Walks a PNG's chunks from the signature on, reading only their 8-byte heads, until it meets the
 * profile chunk or can rule one out. That chunk is read whole, its name and method byte are
 * stepped over, and the rest goes through zlib in one call. Each failure gives an empty vector, so
 * a caller cannot tell a damaged profile from none.
 */
#include "loading/decoder/PngProfile.h"

#include "loading/DecodedPicture.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::array<BYTE, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A profile chunk is its compressed profile and a name of at most 79 bytes.
constexpr std::uint32_t kLongestProfileChunk = 16 * 1024 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::uint32_t BigEndian(const BYTE* at) {
    // Each byte is widened before its shift: 0x80 << 24 would not fit the int a BYTE is promoted
    // to.
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
           at[3];
}

std::vector<BYTE> Inflate(const BYTE* data, std::size_t size) {
    // The buffer has the largest accepted size from the start, so one inflate call suffices and
    // output cannot grow past the limit.
    std::vector<BYTE> profile(kMaxColourProfileBytes);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return {};
    }
    stream.next_in = const_cast<BYTE*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = profile.data();
    stream.avail_out = static_cast<uInt>(profile.size());
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t produced = stream.total_out;
    inflateEnd(&stream);
    // Z_FINISH reports Z_STREAM_END only when the whole stream fitted. Cut-off, damaged and
    // oversized profiles all end here.
    if (result != Z_STREAM_END) {
        return {};
    }
    profile.resize(produced);
    return profile;
}

}  // namespace

std::vector<BYTE> PngProfile(const char* path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    std::array<BYTE, 8> signature{};
    if (!file || std::fread(signature.data(), 1, 8, file.get()) != 8 || signature != kSignature) {
        return {};
    }
    for (;;) {
        std::array<BYTE, 8> head{};
        // Seeking past the end of a file can succeed, so a truncated file is noticed here, and the
        // loop ends.
        if (std::fread(head.data(), 1, 8, file.get()) != 8) {
            return {};
        }
        const std::uint32_t length = BigEndian(head.data());
        // The profile must precede the image data, so IDAT ends the search. The length limit holds
        // for skipped chunks too, which keeps the seek distance within a long.
        if (std::memcmp(&head[4], "IDAT", 4) == 0 || std::memcmp(&head[4], "IEND", 4) == 0 ||
            length > kLongestProfileChunk) {
            return {};
        }
        if (std::memcmp(&head[4], "iCCP", 4) != 0) {
            // The 4 is the checksum after the data: a chunk of 4 data bytes is passed by moving 8.
            if (std::fseek(file.get(), static_cast<long>(length) + 4, SEEK_CUR) != 0) {
                return {};
            }
            continue;
        }
        std::vector<BYTE> chunk(length);
        if (std::fread(chunk.data(), 1, length, file.get()) != length) {
            return {};
        }
        const BYTE* end = chunk.data() + chunk.size();
        const BYTE* name = static_cast<const BYTE*>(std::memchr(chunk.data(), 0, chunk.size()));
        // The name's end, then the compression method: 0, the only one PNG defines.
        if (!name || end - name < 2 || name[1] != 0) {
            return {};
        }
        return Inflate(name + 2, static_cast<std::size_t>(end - (name + 2)));
    }
}
