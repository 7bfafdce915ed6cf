/*
 * Remembers which bitmaps draw their pixels from a mapping, so that releasing one also unmaps its
 * memory. The table is keyed by the bitmap's address and guarded by one mutex.
 */
#include "loading/PixelMappings.h"

#include "loading/LoadPicture.h"

#include <sys/mman.h>

#include <mutex>
#include <unordered_map>

namespace {

struct Mapping {
    void* address;
    std::size_t length;
};

// Pictures are loaded on one thread and may be released on another.
std::mutex mappingsMutex;
std::unordered_map<FIBITMAP*, Mapping> mappings;

}  // namespace

void KeepPixelMapping(FIBITMAP* picture, void* address, std::size_t length) {
    std::lock_guard lock(mappingsMutex);
    mappings[picture] = {address, length};
}

void ReleaseLoadedPicture(FIBITMAP* picture) {
    if (!picture) {
        return;
    }
    Mapping mapping{nullptr, 0};
    {
        std::lock_guard lock(mappingsMutex);
        const auto found = mappings.find(picture);
        if (found != mappings.end()) {
            mapping = found->second;
            // The entry goes before the unload: once the bitmap is freed, another thread's new one
            // may get the same address and register its own mapping.
            mappings.erase(found);
        }
    }
    FreeImage_Unload(picture);
    if (mapping.address) {
        munmap(mapping.address, mapping.length);
    }
}

std::size_t CountPixelMappings() {
    std::lock_guard lock(mappingsMutex);
    return mappings.size();
}
