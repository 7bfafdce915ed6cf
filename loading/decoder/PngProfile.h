// The colour profile of a PNG file, which Debian's FreeImage does not read: the iCCP chunk
// before the first image data, inflated.
#pragma once

#include <FreeImage.h>

#include <vector>

// Empty when the file has no profile, or its chunk is malformed or inflates past the largest
// profile the loader takes.
std::vector<BYTE> PngProfile(const char* path);
