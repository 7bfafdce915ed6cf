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
    unsigned values[8];
    for (unsigned& value : values) {
        const auto [stop, error] = std::from_chars(text, end, value);
        if (error != std::errc{}) {
            return std::nullopt;
        }
        text = stop < end ? stop + 1 : stop;
    }
    return GifBlock{values[0], values[1], values[2], values[3],
                    values[4], values[5], values[6], values[7] != 0};
}

void RecordGifBlock(FIBITMAP* picture, const GifBlock& block) {
    char text[128];
    std::snprintf(text, sizeof text, "%u %u %u %u %u %u %u %u", block.screenWidth,
                  block.screenHeight, block.left, block.top, block.disposal, block.frame,
                  block.frameCount, block.endsFrame ? 1u : 0u);
    FreeImage_SetMetadataKeyValue(FIMD_CUSTOM, picture, kBlockKey, text);
}
