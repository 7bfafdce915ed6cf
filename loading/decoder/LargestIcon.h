// Which entry of an icon a viewer opens at. An icon holds one picture at several sizes and
// depths for the desktop to choose from; the largest is the one drawn with the most care.
#pragma once

#include <FreeImage.h>

// The widest entry of the icon at `path`, of those as wide the deepest, of those the first; 0
// when the file cannot be read as an icon. Only the entries' headers are read.
unsigned LargestIconEntry(const char* path, int flags);
