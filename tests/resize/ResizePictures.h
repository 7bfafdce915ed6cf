// Pictures that only the filtered engine's tests need.
#pragma once

#include "support/TestPictures.h"

#include <cstdint>

// Random 16-bit pixels with the 5-6-5 or the 5-5-5 masks (the unused top bit of 5-5-5 clear).
BitmapHandle MakeSixteenBitPicture(unsigned width, unsigned height, bool fiveSixFive,
                                   std::uint32_t seed);

// Random 1-bit pixels whose palette runs from white to black.
BitmapHandle MakeMinIsWhitePicture(unsigned width, unsigned height, std::uint32_t seed);
