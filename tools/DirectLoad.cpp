/*
 * Takes a picture's format from its content, or from the file name when that fails, and loads it
 * through FreeImage.
 */
#include "tools/DirectLoad.h"

FIBITMAP* LoadPicture(const std::string& path, int flags) {
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN) {
        format = FreeImage_GetFIFFromFilename(path.c_str());
    }
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
        return nullptr;
    }
    return FreeImage_Load(format, path.c_str(), flags);
}
