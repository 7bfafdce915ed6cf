// FreeImage makes every bitmap through FreeImage_Allocate, FreeImage_AllocateT,
// FreeImage_AllocateHeader and FreeImage_AllocateHeaderT, even from inside its own library.
// BitmapBudget.cpp defines them for the decoder: each bitmap with pixels is held to the budget
// before any of its memory is asked for, whatever the format, and the size each one claims is
// remembered for the answer.
#pragma once

#include "loading/ClaimedSize.h"
#include "loading/PictureBudget.h"

#include <optional>

// From now on a bitmap whose pixels the budget does not admit is not made.
void HoldBitmapsToBudget(const PictureBudget& budget);

// The size of the last bitmap asked for, with or without pixels.
std::optional<ClaimedSize> LastBitmapSize();
// The first bitmap that the budget refused.
std::optional<ClaimedSize> RefusedBitmapSize();
