// Which page of its file a loaded picture is. A multi-page TIFF, an icon of several pictures and
// an animated GIF are files of pages; the viewer shows one page at a time.
#pragma once

#include <FreeImage.h>

#include <limits>

// The page a file opens at when none is named: the first, and of an icon its largest entry.
constexpr unsigned kOpeningPage = std::numeric_limits<unsigned>::max();

struct PicturePages {
    unsigned page = 0;   // from 0
    unsigned count = 1;  // 1 for a file of one picture
    // An animation's: how long this frame shows, and how often the whole plays (0: for ever).
    unsigned frameMilliseconds = 0;
    unsigned loops = 0;
};

// Read from what the loader recorded on the picture; a picture it did not load is page 0 of 1.
PicturePages PagesOf(FIBITMAP* picture);
void RecordPages(FIBITMAP* picture, const PicturePages& pages);
