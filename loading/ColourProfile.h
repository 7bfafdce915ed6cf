// Colour profiles embedded in pictures, read with LittleCMS.
//
// The screen is taken to be sRGB, as a desktop's is unless it is managed. A picture whose
// profile describes another space, say Adobe RGB or a grey of gamma 1.0, looks wrong when its
// values are shown as sRGB's; its display form is converted from its profile to sRGB. A CMYK
// picture holds inks, which only its profile turns into colours. Pictures without a profile,
// with one that LittleCMS cannot read, or with one whose conversion would change no value by
// more than a level, are shown as they are.
#pragma once

#include <FreeImage.h>

#include <cstddef>

// Whether LittleCMS reads the profile. The decoder drops one that it does not, so that the
// viewer only ever parses what LittleCMS already parsed in the decoder.
bool IsReadableProfile(const void* data, std::size_t size);

// Whether the profile is a readable CMYK one: what the decoder keeps a picture's inks for.
bool IsCmykProfile(const FIICCPROFILE* profile);

// What the picture's profile converts to sRGB: nothing when there is no profile, it does not
// describe such pixels, or converting them would change none.
enum class SrgbConversion { kNone, kColours, kGreyLevels, kInks };
SrgbConversion ConversionToSrgb(FIBITMAP* picture);

// Converts a 24- or 32-bit bitmap's colours, or an 8-bit bitmap's grey levels, in place from
// `profile` (the picture's) to sRGB, leaving a 32-bit pixel's alpha as it is. False, with the
// bitmap untouched, when no transform from the profile can be made.
bool ConvertToSrgb(FIBITMAP* bitmap, const FIICCPROFILE* profile);

// The sRGB colours of a CMYK picture of 8 or 16 bits an ink, through its profile: a new 24-bit
// bitmap, owned by the caller. Null when no transform can be made or memory ran out.
FIBITMAP* InksToSrgb(FIBITMAP* inks, const FIICCPROFILE* profile);
