/*
 * Walks the icon's entries one at a time, each locked just long enough to read its width and
 * depth, and keeps the best index so far.
 */
#include "loading/decoder/LargestIcon.h"

#include <algorithm>
#include <tuple>

unsigned LargestIconEntry(const char* path, int flags) {
    FIMULTIBITMAP* file =
        FreeImage_OpenMultiBitmap(FIF_ICO, path, FALSE, TRUE, TRUE, flags | FIF_LOAD_NOPIXELS);
    if (!file) {
        return 0;
    }
    unsigned largest = 0;
    std::tuple<unsigned, unsigned> largestSize{0, 0};
    const int count = std::max(FreeImage_GetPageCount(file), 0);
    for (int entry = 0; entry < count; ++entry) {
        FIBITMAP* header = FreeImage_LockPage(file, entry);
        // An entry that cannot be locked is passed over but still counts in the numbering.
        if (!header) {
            continue;
        }
        const std::tuple<unsigned, unsigned> size{FreeImage_GetWidth(header),
                                                  FreeImage_GetBPP(header)};
        FreeImage_UnlockPage(file, header, FALSE);
        // Width compares before depth, and a tie keeps the earlier entry: widths 32, 48, 48 at 32,
        // 8, 32 bits give 2.
        if (size > largestSize) {
            largestSize = size;
            largest = static_cast<unsigned>(entry);
        }
    }
    FreeImage_CloseMultiBitmap(file, 0);
    return largest;
}
