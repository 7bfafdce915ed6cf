#include "loading/decoder/GifLayout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr unsigned char kExtension = 0x21;
constexpr unsigned char kGraphicControl = 0xF9;
constexpr unsigned char kImage = 0x2C;
constexpr unsigned char kColourTableFlag = 0x80;

// Reads forward through the file in large steps; a sub-block is skipped, not read, when it
// lies past the buffer.
class ForwardReader {
  public:
    explicit ForwardReader(int file) : m_file(file) {}

    bool Byte(unsigned char& value) {
        if (m_at == m_end && !Fill()) {
            return false;
        }
        value = m_buffer[m_at++];
        return true;
    }

    bool Skip(std::uint64_t count) {
        const std::uint64_t held = m_end - m_at;
        if (count <= held) {
            m_at += count;
            return true;
        }
        m_offset += count - held;
        m_at = m_end = 0;
        return true;
    }

  private:
    bool Fill() {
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
    std::uint64_t m_offset = 0;
    unsigned char m_buffer[64 * 1024];
    std::size_t m_at = 0;
    std::size_t m_end = 0;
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
        reader.Skip(size);
    }
}

bool SkipColourTable(ForwardReader& reader, unsigned char packed) {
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
    if (size >= 4) {
        for (unsigned char& field : fields) {
            if (!reader.Byte(field)) {
                return false;
            }
        }
        reader.Skip(size - 4u);
        delayed = fields[1] != 0 || fields[2] != 0;
    } else {
        reader.Skip(size);
    }
    return size == 0 || SkipSubBlocks(reader);
}

}  // namespace

std::optional<GifLayout> ReadGifLayout(const std::string& path) {
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (file < 0) {
        return std::nullopt;
    }
    ForwardReader reader(file);
    unsigned char head[13];
    for (unsigned char& byte : head) {
        if (!reader.Byte(byte)) {
            close(file);
            return std::nullopt;
        }
    }
    GifLayout layout;
    layout.screenWidth = head[6] | unsigned{head[7]} << 8;
    layout.screenHeight = head[8] | unsigned{head[9]} << 8;
    bool delayed = false;
    unsigned char kind = 0;
    bool holds = SkipColourTable(reader, head[10]);
    while (holds && reader.Byte(kind)) {
        if (kind == kExtension) {
            unsigned char label = 0;
            holds = reader.Byte(label) &&
                    (label == kGraphicControl ? ReadGraphicControl(reader, delayed)
                                              : SkipSubBlocks(reader));
        } else if (kind == kImage) {
            unsigned char descriptor[9];
            for (unsigned char& byte : descriptor) {
                holds = holds && reader.Byte(byte);
            }
            unsigned char codeSize = 0;
            holds = holds && SkipColourTable(reader, descriptor[8]) && reader.Byte(codeSize) &&
                    SkipSubBlocks(reader);
            if (holds) {
                layout.delayed.push_back(delayed);
                delayed = false;
            }
        } else {
            break;
        }
    }
    close(file);
    return layout;
}

GifFramePlace PlaceOfBlock(const GifLayout& layout, unsigned block, unsigned blockCount) {
    const auto ends = [&](unsigned at) {
        return at + 1 >= blockCount || at >= layout.delayed.size() || layout.delayed[at];
    };
    GifFramePlace place;
    place.frameCount = 0;
    for (unsigned at = 0; at < blockCount; ++at) {
        if (ends(at)) {
            place.frameCount += 1;
            if (at < block) {
                place.frame += 1;
            }
        }
    }
    place.endsFrame = ends(block);
    return place;
}
