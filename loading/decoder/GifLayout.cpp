/*
 * Walks a GIF's blocks by their lengths, without decompressing any pixels. ReadHeader has to come
 * first, since the size of the global colour table decides where the blocks begin; after it
 * ToNextImage and SkipImage take turns, each leaving the reader where the other starts.
 * FrameCountOf repeats that pair until it fails and counts frames, while ReadGifBlockAt does it
 * once from a given offset and copies the bytes it passes into a small GIF. Each call opens the
 * file anew, so a caller keeps its place between calls through the returned end.
 */
#include "loading/decoder/GifLayout.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr unsigned char kExtension = 0x21;
constexpr unsigned char kGraphicControl = 0xF9;
constexpr unsigned char kImage = 0x2C;
constexpr unsigned char kTrailer = 0x3B;
constexpr unsigned char kColourTableFlag = 0x80;
constexpr std::size_t kHeaderBytes = 13;

// Reads forward through the file in large steps, keeping what it read when asked to.
class ForwardReader {
  public:
    ForwardReader(int file, std::uint64_t offset) : m_file(file), m_offset(offset) {}

    // m_offset is where the next fill will read, so the bytes still unread in the buffer come off
    // it: after a fill of 65536 bytes with 13 taken, 65536 - 65523 = 13.
    std::uint64_t Offset() const { return m_offset - (m_end - m_at); }
    void Keep(std::vector<unsigned char>* kept) { m_kept = kept; }

    bool Byte(unsigned char& value) {
        if (m_at == m_end && !Fill()) {
            return false;
        }
        value = m_buffer[m_at++];
        if (m_kept) {
            m_kept->push_back(value);
        }
        return true;
    }

    bool Skip(std::uint64_t count) {
        unsigned char ignored = 0;
        // Kept bytes must all pass through Byte, or the copy would have a gap.
        if (m_kept) {
            for (std::uint64_t i = 0; i < count; ++i) {
                if (!Byte(ignored)) {
                    return false;
                }
            }
            return true;
        }
        const std::uint64_t held = m_end - m_at;
        if (count <= held) {
            m_at += count;
            return true;
        }
        // Only the position moves, so a skip past the end of the file succeeds as well, and the
        // next Byte fails instead. With 10 bytes held and 768 to skip, the next fill starts 758
        // bytes further on.
        m_offset += count - held;
        m_at = m_end = 0;
        return true;
    }

  private:
    bool Fill() {
        // pread leaves the descriptor's own position alone, so readers on one descriptor don't
        // disturb each other. End of file and a read error both end the walk.
        const ssize_t got = pread(m_file, m_buffer, sizeof m_buffer, static_cast<off_t>(m_offset));
        if (got <= 0) {
            return false;
        }
        m_offset += static_cast<std::uint64_t>(got);
        m_at = 0;
        m_end = static_cast<std::size_t>(got);
        return true;
    }

    int m_file;
    std::uint64_t m_offset;
    std::vector<unsigned char>* m_kept = nullptr;
    unsigned char m_buffer[64 * 1024];
    std::size_t m_at = 0;
    std::size_t m_end = 0;
};

class OpenFile {
  public:
    explicit OpenFile(const std::string& path)
        : m_file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) {}
    ~OpenFile() {
        if (m_file >= 0) {
            close(m_file);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Descriptor() const { return m_file; }

  private:
    int m_file;
};

bool SkipSubBlocks(ForwardReader& reader) {
    for (;;) {
        unsigned char size = 0;
        if (!reader.Byte(size)) {
            return false;
        }
        if (size == 0) {
            return true;
        }
        if (!reader.Skip(size)) {
            return false;
        }
    }
}

bool SkipColourTable(ForwardReader& reader, unsigned char packed) {
    // The low three bits, n, give 2^(n+1) entries of three bytes: n = 0 makes 6 bytes, n = 7 makes
    // 3 << 8 = 768.
    return (packed & kColourTableFlag) == 0 || reader.Skip(3u << ((packed & 7) + 1));
}

// The delay of a graphic control extension, whose one sub-block is its packed byte, the delay
// in two bytes and the transparent index.
bool ReadGraphicControl(ForwardReader& reader, bool& delayed) {
    unsigned char size = 0;
    unsigned char fields[4] = {};
    if (!reader.Byte(size)) {
        return false;
    }
    if (size < 4) {
        // A size of 0 was itself the terminator, and looking for more sub-blocks would swallow the
        // block after it.
        return reader.Skip(size) && (size == 0 || SkipSubBlocks(reader));
    }
    for (unsigned char& field : fields) {
        if (!reader.Byte(field)) {
            return false;
        }
    }
    delayed = fields[1] != 0 || fields[2] != 0;
    return reader.Skip(size - 4u) && SkipSubBlocks(reader);
}

// The file's header and global colour table; the reader stands after them.
bool ReadHeader(ForwardReader& reader, std::vector<unsigned char>& header) {
    reader.Keep(&header);
    bool holds = true;
    unsigned char byte = 0;
    for (std::size_t i = 0; i < kHeaderBytes && holds; ++i) {
        holds = reader.Byte(byte);
    }
    // The test of holds comes first because header[10] exists only once the 13 bytes were read.
    holds = holds && SkipColourTable(reader, header[10]);
    reader.Keep(nullptr);
    return holds;
}

enum class Next { kImage, kEnd, kBroken };

// Goes through the extensions up to the next image's descriptor, whose separator it has read.
Next ToNextImage(ForwardReader& reader, bool& delayed) {
    unsigned char kind = 0;
    while (reader.Byte(kind)) {
        if (kind == kImage) {
            return Next::kImage;
        }
        if (kind != kExtension) {
            return kind == kTrailer ? Next::kEnd : Next::kBroken;
        }
        unsigned char label = 0;
        if (!reader.Byte(label) || !(label == kGraphicControl ? ReadGraphicControl(reader, delayed)
                                                              : SkipSubBlocks(reader))) {
            return Next::kBroken;
        }
    }
    // A file that stops without a trailer ends like one that has it.
    return Next::kEnd;
}

// The image after its separator: the descriptor, its colour table, the code size, the data.
bool SkipImage(ForwardReader& reader) {
    unsigned char descriptor[9];
    for (unsigned char& byte : descriptor) {
        if (!reader.Byte(byte)) {
            return false;
        }
    }
    unsigned char codeSize = 0;
    return SkipColourTable(reader, descriptor[8]) && reader.Byte(codeSize) && SkipSubBlocks(reader);
}

}  // namespace

bool EndsFrame(bool delayed, bool blockFollows) {
    return delayed || !blockFollows;
}

std::optional<unsigned> FrameCountOf(const std::string& path) {
    const OpenFile file(path);
    ForwardReader reader(file.Descriptor(), 0);
    std::vector<unsigned char> header;
    if (file.Descriptor() < 0 || !ReadHeader(reader, header)) {
        return std::nullopt;
    }
    unsigned frames = 0;
    bool seen = false;
    bool seenDelayed = false;
    bool delayed = false;
    while (ToNextImage(reader, delayed) == Next::kImage && SkipImage(reader)) {
        // A block is judged only once the next one proved whole, so a broken last block leaves its
        // predecessor as the final one. With blocks A delayed, B not and C delayed, reading B
        // counts A, reading C counts nothing for B, and the test after the loop counts C: two
        // frames.
        if (seen && EndsFrame(seenDelayed, true)) {
            frames += 1;
        }
        seen = true;
        seenDelayed = delayed;
        // Cleared so that a delay doesn't carry over to an image without a graphic control of its
        // own.
        delayed = false;
    }
    if (seen && EndsFrame(seenDelayed, false)) {
        frames += 1;
    }
    return frames;
}

std::optional<GifBlockBytes> ReadGifBlockAt(const std::string& path, std::uint64_t offset) {
    const OpenFile file(path);
    GifBlockBytes block;
    {
        ForwardReader reader(file.Descriptor(), 0);
        if (file.Descriptor() < 0 || !ReadHeader(reader, block.file)) {
            return std::nullopt;
        }
        offset = offset == 0 ? reader.Offset() : offset;
    }
    // Both sizes are stored low byte first: 0x40 then 0x01 is 0x140, or 320.
    block.screenWidth = block.file[6] | unsigned{block.file[7]} << 8;
    block.screenHeight = block.file[8] | unsigned{block.file[9]} << 8;
    ForwardReader reader(file.Descriptor(), offset);
    reader.Keep(&block.file);
    if (ToNextImage(reader, block.delayed) != Next::kImage || !SkipImage(reader)) {
        return std::nullopt;
    }
    // Keeping stops and the end is noted before the look ahead below, which moves the reader into
    // the next block's extensions.
    reader.Keep(nullptr);
    block.file.push_back(kTrailer);
    block.end = reader.Offset();
    bool ignored = false;
    block.blockFollows = ToNextImage(reader, ignored) == Next::kImage;
    return block;
}
