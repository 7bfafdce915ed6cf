// How the decoder hands over CMYK pictures. FreeImage reads a CMYK JPEG or TIFF as RGB unless
// it is asked for the inks; asked, it gives the inks with the profile, which alone says what
// colours they make.
#pragma once

#include <FreeImage.h>

// The picture as the viewer takes it, loaded with JPEG_CMYK or TIFF_CMYK: inks that a readable
// CMYK profile describes stay inks; others become the colours FreeImage gives them when it
// reads them as RGB. The picture itself, or a new bitmap that replaces it (the picture is then
// unloaded); null when no memory was left for it.
FIBITMAP* InksOnlyWithProfile(FIBITMAP* picture, FREE_IMAGE_FORMAT format, const char* path);
