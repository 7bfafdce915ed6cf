/*
 * Keeps a block's place and timing on the bitmap itself, as one text tag of nine decimal numbers
 * in FreeImage's custom metadata. The writer and the reader must agree on the order and the count
 * of the numbers.
 */
#include "loading/GifBlock.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kBlockKey = "KorvelGifBlock";

}  // namespace

std::optional<GifBlock> GifBlockOf(FIBITMAP* picture) {
    FITAG* tag = nullptr;
    if (!picture || !FreeImage_GetMetadata(FIMD_CUSTOM, picture, kBlockKey, &tag) || !tag ||
        FreeImage_GetTagType(tag) != FIDT_ASCII) {
        return std::nullopt;
    }
    const char* text = static_cast<const char*>(FreeImage_GetTagValue(tag));
    const char* const end = text + std::strlen(text);
    std::uint64_t values[9];
    for (std::uint64_t& value : values) {
        const auto [stop, error] = std::from_chars(text, end, value);
        if (error != std::errc{}) {
            return std::nullopt;
        }
        // Steps over the one separator. At the end of the text it stays put, so a number too few
        // makes the next from_chars fail and the whole tag is refused.
        text = stop < end ? stop + 1 : stop;
    }
    for (int i = 0; i < 8; ++i) {
        if (values[i] > UINT32_MAX) {
            return std::nullopt;
        }
    }
    const auto small = [&](int i) { return static_cast<unsigned>(values[i]); };
    return GifBlock{small(0), small(1),       small(2),       small(3), small(4),
                    small(5), values[6] != 0, values[7] != 0, values[8]};
}

void RecordGifBlock(FIBITMAP* picture, const GifBlock& block) {
    // Six numbers of 10 digits, two flags, an offset of 20 digits, eight spaces and the ending
    // zero take 91 bytes at most.
    char text[128];
    std::snprintf(text, sizeof text, "%u %u %u %u %u %u %u %u %llu", block.screenWidth,
                  block.screenHeight, block.left, block.top, block.disposal, block.frameCount,
                  block.endsFrame ? 1u : 0u, block.blockFollows ? 1u : 0u,
                  static_cast<unsigned long long>(block.nextOffset));
    FreeImage_SetMetadataKeyValue(FIMD_CUSTOM, picture, kBlockKey, text);
}
