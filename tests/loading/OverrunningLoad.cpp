// What korvel-decode-overrunning adds to the decoder: a FreeImage_Load that runs past a small
// block as a reader with a fault would, when the file's name asks for it.
//   picture-past-N.*  N bytes after the loaded picture's pixels, the end of its block
//   block-past-N.*    N bytes after a block of its own, which it then frees
// The decoder never unloads a bitmap here, so a damaged picture can end it only through the
// check before its answer is finished.
#include <FreeImage.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using Load = FIBITMAP*(DLL_CALLCONV*)(FREE_IMAGE_FORMAT, const char*, int);

void Overrun(FIBITMAP* picture, std::string_view name) {
    const std::size_t past = name.find("-past-");
    if (past == std::string_view::npos) {
        return;
    }
    const std::size_t bytes = std::strtoul(name.data() + past + 6, nullptr, 10);
    if (name.starts_with("picture")) {
        BYTE* end = FreeImage_GetBits(picture) +
                    std::size_t{FreeImage_GetPitch(picture)} * FreeImage_GetHeight(picture);
        std::memset(end, 0, bytes);
    } else if (name.starts_with("block")) {
        // Through pointers the compiler cannot see through: it would drop the pair otherwise.
        void* (*volatile allocate)(std::size_t) = std::malloc;
        void (*volatile release)(void*) = std::free;
        auto* block = static_cast<char*>(allocate(100));
        std::memset(block, 0, 100 + bytes);
        release(block);
    }
}

}  // namespace

FIBITMAP* DLL_CALLCONV FreeImage_Load(FREE_IMAGE_FORMAT format, const char* path, int flags) {
    static const auto load = reinterpret_cast<Load>(dlsym(RTLD_NEXT, "FreeImage_Load"));
    FIBITMAP* picture = load(format, path, flags);
    if (picture && FreeImage_HasPixels(picture)) {
        const std::string_view name = std::strrchr(path, '/') ? std::strrchr(path, '/') + 1 : path;
        Overrun(picture, name);
    }
    return picture;
}

void DLL_CALLCONV FreeImage_Unload(FIBITMAP*) {}
