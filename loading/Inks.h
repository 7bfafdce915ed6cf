// Pictures of ink amounts: CMYK, as print work keeps them. FreeImage hands them over as four
// channels, cyan, magenta, yellow and black in that order, 0 for no ink, and marks their
// profile's flags with FIICC_COLOR_IS_CMYK.
#pragma once

#include <FreeImage.h>

// Whether a picture holds ink amounts rather than colours.
bool HoldsInks(FIBITMAP* picture);

// The colours of inks that no profile describes, as FreeImage and libtiff make them when they
// read CMYK as RGB: each ink takes its share of white away, the black from all three, rounded
// down. A new 24-bit bitmap from 8 or 16 bits an ink; null for other pixels or without memory.
FIBITMAP* InksWithoutProfile(FIBITMAP* inks);
