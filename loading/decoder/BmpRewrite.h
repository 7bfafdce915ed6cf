// BMP files that FreeImage refuses or misreads, rewritten in memory into the layout it reads.
//
// Debian's FreeImage takes only the classic 40-byte info header, yet GIMP and ImageMagick write
// the larger V4 and V5 headers, which carry the colour masks inside the header; and its RLE
// readers refuse common run-length files, such as those that end a line right before the end
// of the bitmap. The rewrite gives such a file the classic header and plain rows: palettes and
// 24-bit rows as they are, run-length pixels expanded, and masked 16- and 32-bit pixels as
// 5-6-5 or 5-5-5 masks where they are those, else as 32-bit blue, green, red and alpha (opaque
// where the file has no alpha mask).
#pragma once

#include "loading/PictureBudget.h"

#include <FreeImage.h>

#include <optional>
#include <span>
#include <vector>

// The classic form of `file`, or nothing when FreeImage reads it as it is, or when it is no
// BMP that the rewrite understands, or its pixels would pass `budget`: FreeImage then gets the
// file itself and decides.
std::optional<std::vector<BYTE>> RewriteBmp(std::span<const BYTE> file,
                                            const PictureBudget& budget);
