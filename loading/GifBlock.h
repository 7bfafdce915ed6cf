// A GIF's image block as the decoder hands it over. FreeImage gives each block as its own
// rectangle; the loader plays the blocks onto the logical screen (GifCanvas.h) and shows the
// screen once per displayed frame (GifFrames.h).
#pragma once

#include <FreeImage.h>

#include <optional>

struct GifBlock {
    unsigned screenWidth = 0;
    unsigned screenHeight = 0;
    unsigned left = 0;
    unsigned top = 0;
    // The file's: 0 unspecified and 1 leave the block, 2 clears its rectangle to transparent,
    // 3 restores what was under it; the others leave it.
    unsigned disposal = 0;
    // The displayed frame that the block is drawn into, of how many the file has.
    unsigned frame = 0;
    unsigned frameCount = 1;
    // The frame is shown once this block is drawn.
    bool endsFrame = true;
};

constexpr unsigned kGifDisposeToBackground = 2;
constexpr unsigned kGifDisposeToPrevious = 3;

// Read from what the loader recorded on a block; nothing on any other picture.
std::optional<GifBlock> GifBlockOf(FIBITMAP* picture);
void RecordGifBlock(FIBITMAP* picture, const GifBlock& block);
