// The renderer's loader until the document's own load path takes its place: the same
// signature, so the switch is an include and a link line.
#pragma once

#include <FreeImage.h>

#include <string>

// The format by content, then by extension; null when neither is known, the format cannot
// be read, or FreeImage fails to read the file.
FIBITMAP* LoadPicture(const std::string& path, int flags);
