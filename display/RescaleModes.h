// The scaler behind each RescaleMode value (1 to 9, the Rescale mode menu's position + 1).
#pragma once

#include "pixels/ScaleRequest.h"

#include <FreeImage.h>

#include <cstdint>

// The area scalers: shrinking above a divisor of 1 (a float compared with the double 1.0),
// enlarging at 1 and below.
int ScaleAreaLinear(const ScaleRequest& request, float divisor);

// Draws the request's target, a frame's canvas or a region, in the given mode; 0 when the
// scaler fails or the mode has none.
int ScaleInMode(int mode, float divisor, const ScaleRequest& request);
