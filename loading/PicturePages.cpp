/*
 * Carries a picture's page details on the bitmap itself, as decimal text in FreeImage's custom
 * metadata. RecordPages writes the four values and PagesOf reads them back under the same keys, so
 * a key or number format must change on both sides together.
 */
#include "loading/PicturePages.h"

#include <charconv>
#include <cstring>
#include <string>

namespace {

constexpr const char* kPageKey = "KorvelPage";
constexpr const char* kCountKey = "KorvelPageCount";
constexpr const char* kTimeKey = "KorvelFrameTime";
constexpr const char* kLoopsKey = "KorvelLoops";

unsigned Read(FIBITMAP* picture, const char* key, unsigned otherwise) {
    FITAG* tag = nullptr;
    // A tag of another type is treated like a missing one, since the value is read below as a
    // terminated string.
    if (!FreeImage_GetMetadata(FIMD_CUSTOM, picture, key, &tag) || !tag ||
        FreeImage_GetTagType(tag) != FIDT_ASCII) {
        return otherwise;
    }
    const char* text = static_cast<const char*>(FreeImage_GetTagValue(tag));
    unsigned value = otherwise;
    // from_chars leaves value untouched when the text has no leading digits or does not fit an
    // unsigned, so the fallback survives a bad tag.
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

}  // namespace

PicturePages PagesOf(FIBITMAP* picture) {
    if (!picture) {
        return {};
    }
    return {Read(picture, kPageKey, 0), Read(picture, kCountKey, 1), Read(picture, kTimeKey, 0),
            Read(picture, kLoopsKey, 0)};
}

void RecordPages(FIBITMAP* picture, const PicturePages& pages) {
    FreeImage_SetMetadataKeyValue(FIMD_CUSTOM, picture, kPageKey,
                                  std::to_string(pages.page).c_str());
    FreeImage_SetMetadataKeyValue(FIMD_CUSTOM, picture, kCountKey,
                                  std::to_string(pages.count).c_str());
    FreeImage_SetMetadataKeyValue(FIMD_CUSTOM, picture, kTimeKey,
                                  std::to_string(pages.frameMilliseconds).c_str());
    FreeImage_SetMetadataKeyValue(FIMD_CUSTOM, picture, kLoopsKey,
                                  std::to_string(pages.loops).c_str());
}
