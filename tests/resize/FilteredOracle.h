// The filtered engine's passes written out plainly: every weight of a whole line's contribution
// table over every sample, the whole scaled picture through a whole intermediate, placed as the
// placement rule says. The engine must give the same bytes wherever its window shows the
// picture. The table itself is the engine's, whose own tests check its properties and worked
// examples.
#pragma once

#include "resize/Resize.h"

#include <FreeImage.h>

#include <cstdint>

namespace oracle {

// The entry for every picture it accepts; a 16-bit picture is scaled from its 24-bit copy into
// a 24-bit canvas. The canvas must be large enough for the placement to fit.
int ScaleFiltered(FIBITMAP* source, int scaledWidth, int scaledHeight, unsigned kernelType,
                  int canvasDepth, int canvasWidth, int canvasHeight, BYTE* canvasBits);

}  // namespace oracle
