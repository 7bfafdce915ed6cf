// A GIF's image block as the decoder hands it over. FreeImage gives each block as its own
// rectangle; the loader plays the blocks onto the logical screen (GifCanvas.h) and shows the
// screen once per displayed frame (GifFrames.h).
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <optional>

struct GifBlock {
    unsigned screenWidth = 0;
    unsigned screenHeight = 0;
    unsigned left = 0;
    unsigned top = 0;
    // The file's: 0 unspecified and 1 leave the block, 2 clears its rectangle to transparent,
    // 3 restores what was under it; the others leave it.
    unsigned disposal = 0;
    // On the first block, how many displayed frames the file has; 0 on the others.
    unsigned frameCount = 0;
    // The frame is shown once this block is drawn.
    bool endsFrame = true;
    bool blockFollows = false;
    // Where the next block's decode starts reading (DecodeRequest::offset).
    std::uint64_t nextOffset = 0;
};

constexpr unsigned kGifDisposeToBackground = 2;
constexpr unsigned kGifDisposeToPrevious = 3;

// Read from what the loader recorded on a block; nothing on any other picture.
std::optional<GifBlock> GifBlockOf(FIBITMAP* picture);
void RecordGifBlock(FIBITMAP* picture, const GifBlock& block);
