#include "loading/decoder/LibraryDiagnostics.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// libtiff's handler type and its setters, as tiffio.h declares them. They are looked up in
// the libtiff that FreeImage loaded, so the decoder needs no libtiff of its own to build.
using TiffHandler = void (*)(const char* module, const char* format, va_list arguments);
using SetTiffHandler = TiffHandler (*)(TiffHandler);

// FreeImage asks libtiff about every tag it knows; for the ones libtiff does not know, this
// module reports an "internal error" that says nothing about the file.
constexpr const char* kTagLookup = "TIFFFieldWithTag";
// Each is a message box when the load fails: the first few explain it, and FreeImage's own
// messages keep their room in the answer.
constexpr std::size_t kMaxDiagnostics = 4;

DecodedPictureWriter* recorder = nullptr;
std::set<std::string> recorded;

void Record(const char* module, const char* kind, const char* format, va_list arguments) {
    if (!recorder || recorded.size() == kMaxDiagnostics ||
        (module && std::strcmp(module, kTagLookup) == 0)) {
        return;
    }
    char text[kMaxDecoderMessageLength];
    const int prefix =
        std::snprintf(text, sizeof text, "%s%s%s", module ? module : "", module ? ": " : "", kind);
    if (prefix >= 0 && static_cast<std::size_t>(prefix) < sizeof text) {
        std::vsnprintf(text + prefix, sizeof text - static_cast<std::size_t>(prefix), format,
                       arguments);
    }
    if (recorded.insert(text).second) {
        recorder->AddMessage(FIF_TIFF, text, true);
    }
}

void TiffWarning(const char* module, const char* format, va_list arguments) {
    Record(module, "Warning, ", format, arguments);
}

void TiffError(const char* module, const char* format, va_list arguments) {
    Record(module, "", format, arguments);
}

void SetHandler(const char* setter, TiffHandler handler) {
    if (const auto set = reinterpret_cast<SetTiffHandler>(dlsym(RTLD_DEFAULT, setter))) {
        set(handler);
    }
}

}  // namespace

void RecordLibraryDiagnostics(DecodedPictureWriter& answer) {
    recorder = &answer;
    SetHandler("TIFFSetWarningHandler", TiffWarning);
    SetHandler("TIFFSetErrorHandler", TiffError);
}
