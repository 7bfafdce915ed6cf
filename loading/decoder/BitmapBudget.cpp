/*
 * Takes the calls to FreeImage's four bitmap allocators: each exported function fills in the
 * arguments its shorter form lacks and calls Allocate, which notes the size, turns away pixels the
 * budget does not admit, and passes the rest to the library's own FreeImage_AllocateHeaderT. A
 * refusal is a null bitmap, and its size stays readable for the caller that reports it. Until
 * HoldBitmapsToBudget runs, the budget holds the largest values it can.
 */
#include "loading/decoder/BitmapBudget.h"

#include <FreeImage.h>

#include <dlfcn.h>

#include <mutex>

namespace {

using AllocateHeaderT = FIBITMAP*(DLL_CALLCONV*)(BOOL, FREE_IMAGE_TYPE, int, int, int, unsigned,
                                                 unsigned, unsigned);

// Held for every access to the budget and the two sizes below.
std::mutex sizesMutex;
PictureBudget heldTo{UINT64_MAX, UINT64_MAX};
std::optional<ClaimedSize> lastSize;
std::optional<ClaimedSize> refusedSize;

// FreeImage's own: the one the other three come down to.
AllocateHeaderT LibraryAllocate() {
    // RTLD_NEXT looks past this program's own definition to the library's; finding the function
    // below again would recurse without end. The static keeps the result, so dlsym runs once.
    static const auto allocate =
        reinterpret_cast<AllocateHeaderT>(dlsym(RTLD_NEXT, "FreeImage_AllocateHeaderT"));
    return allocate;
}

// The depth FreeImage gives each type whatever depth it is asked for.
unsigned DepthOf(FREE_IMAGE_TYPE type, int bpp) {
    switch (type) {
        case FIT_UINT16:
        case FIT_INT16:
            return 16;
        case FIT_UINT32:
        case FIT_INT32:
        case FIT_FLOAT:
            return 32;
        case FIT_DOUBLE:
        case FIT_RGBA16:
            return 64;
        case FIT_RGB16:
            return 48;
        case FIT_RGBF:
            return 96;
        case FIT_COMPLEX:
        case FIT_RGBAF:
            return 128;
        default:
            // Plain bitmaps keep the depth asked for; a negative one counts as 0 rather than
            // wrapping to a huge number.
            return bpp > 0 ? static_cast<unsigned>(bpp) : 0;
    }
}

FIBITMAP* Allocate(BOOL headerOnly, FREE_IMAGE_TYPE type, int width, int height, int bpp,
                   unsigned red, unsigned green, unsigned blue) {
    // Sizes of zero or less are neither noted nor checked: the library gets them as they are. The
    // lock ends with this block, before the library allocates.
    if (width > 0 && height > 0) {
        const ClaimedSize size{static_cast<std::uint32_t>(width),
                               static_cast<std::uint32_t>(height), DepthOf(type, bpp)};
        std::lock_guard lock(sizesMutex);
        lastSize = size;
        // A header without pixels is noted as the last size but not refused.
        if (!headerOnly && !heldTo.Admits(size.width, size.height, size.bpp)) {
            // The first refusal stays, whatever bitmaps are asked for after it.
            if (!refusedSize) {
                refusedSize = size;
            }
            return nullptr;
        }
    }
    const AllocateHeaderT allocate = LibraryAllocate();
    return allocate ? allocate(headerOnly, type, width, height, bpp, red, green, blue) : nullptr;
}

}  // namespace

void HoldBitmapsToBudget(const PictureBudget& budget) {
    // Runs the lookup now; its static result then serves the later bitmaps.
    LibraryAllocate();
    std::lock_guard lock(sizesMutex);
    heldTo = budget;
}

std::optional<ClaimedSize> LastBitmapSize() {
    std::lock_guard lock(sizesMutex);
    return lastSize;
}

std::optional<ClaimedSize> RefusedBitmapSize() {
    std::lock_guard lock(sizesMutex);
    return refusedSize;
}

FIBITMAP* DLL_CALLCONV FreeImage_AllocateHeaderT(BOOL header_only, FREE_IMAGE_TYPE type, int width,
                                                 int height, int bpp, unsigned red_mask,
                                                 unsigned green_mask, unsigned blue_mask) {
    return Allocate(header_only, type, width, height, bpp, red_mask, green_mask, blue_mask);
}

FIBITMAP* DLL_CALLCONV FreeImage_AllocateHeader(BOOL header_only, int width, int height, int bpp,
                                                unsigned red_mask, unsigned green_mask,
                                                unsigned blue_mask) {
    return Allocate(header_only, FIT_BITMAP, width, height, bpp, red_mask, green_mask, blue_mask);
}

FIBITMAP* DLL_CALLCONV FreeImage_AllocateT(FREE_IMAGE_TYPE type, int width, int height, int bpp,
                                           unsigned red_mask, unsigned green_mask,
                                           unsigned blue_mask) {
    return Allocate(FALSE, type, width, height, bpp, red_mask, green_mask, blue_mask);
}

FIBITMAP* DLL_CALLCONV FreeImage_Allocate(int width, int height, int bpp, unsigned red_mask,
                                          unsigned green_mask, unsigned blue_mask) {
    return Allocate(FALSE, FIT_BITMAP, width, height, bpp, red_mask, green_mask, blue_mask);
}
