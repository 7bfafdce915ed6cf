// The filtered engine written out plainly: whole tables, whole passes, the whole scaled picture
// through a whole intermediate, placed as the placement rule says. The engine must give the
// same bytes wherever its window shows the picture.
#pragma once

#include "resize/Resize.h"

#include <FreeImage.h>

#include <cstdint>
#include <vector>

namespace oracle {

struct Span {
    int first;
    int last;
    std::vector<double> weights;
};

std::vector<Span> ContributionTable(const CResampleKernel& kernel, std::uint32_t destinationLength,
                                    std::uint32_t sourceLength);

// The entry for every picture it accepts; a 16-bit picture is scaled from its 24-bit copy into
// a 24-bit canvas. The canvas must be large enough for the placement to fit.
int ScaleFiltered(FIBITMAP* source, int scaledWidth, int scaledHeight, unsigned kernelType,
                  int canvasDepth, int canvasWidth, int canvasHeight, BYTE* canvasBits);

}  // namespace oracle
