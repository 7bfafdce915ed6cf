// Colour profiles embedded in pictures, read with LittleCMS.
//
// The screen is taken to be sRGB, as a desktop's is unless it is managed. A picture whose
// profile describes another RGB space, say Adobe RGB, looks washed out when its values are
// shown as sRGB; its display form is converted from its profile to sRGB. Pictures without a
// profile, with an sRGB one, or with one that LittleCMS cannot read, are shown as they are.
#pragma once

#include <FreeImage.h>

#include <cstddef>

// Whether LittleCMS reads the profile. The decoder drops one that it does not, so that the
// viewer only ever parses what LittleCMS already parsed in the decoder.
bool IsReadableProfile(const void* data, std::size_t size);

// Whether the picture's profile is an RGB space other than sRGB.
bool NeedsConversionToSrgb(FIBITMAP* picture);

// Converts a 24- or 32-bit bitmap's colours in place from `profile` (the picture's) to sRGB,
// leaving a 32-bit pixel's alpha as it is. False, with the bitmap untouched, when no transform
// from the profile can be made.
bool ConvertToSrgb(FIBITMAP* bitmap, const FIICCPROFILE* profile);
