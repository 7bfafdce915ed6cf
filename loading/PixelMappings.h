// Loaded pictures whose pixels are not FreeImage's own memory but a private mapping of the
// decoder's answer file, which must be unmapped when the picture goes.
#pragma once

#include <FreeImage.h>

#include <cstddef>

// From now on ReleaseLoadedPicture(picture) unmaps [address, address + length) after it has
// unloaded the picture.
void KeepPixelMapping(FIBITMAP* picture, void* address, std::size_t length);

// How many loaded pictures still hold a mapping: what a leak check counts.
std::size_t CountPixelMappings();
