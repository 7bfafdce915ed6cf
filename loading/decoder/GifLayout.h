// What the decoder reads of a GIF's structure itself: the logical screen, and which displayed
// frame each image block is drawn into. FreeImage reads each block alone and says nothing of
// the blocks after it.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct GifLayout {
    unsigned screenWidth = 0;
    unsigned screenHeight = 0;
    // Of each image block in the file's order: whether its graphic control asked for a delay.
    std::vector<bool> delayed;
};

// Walks the file's blocks without decoding any; what follows a block that does not hold
// together is left out. Nothing for a file too short to hold a screen.
std::optional<GifLayout> ReadGifLayout(const std::string& path);

struct GifFramePlace {
    unsigned frame = 0;
    unsigned frameCount = 1;
    bool endsFrame = true;
};

// A block without a delay is drawn into the same displayed frame as the block after it; the
// last block ends the last frame. Blocks past what the layout holds end a frame each.
GifFramePlace PlaceOfBlock(const GifLayout& layout, unsigned block, unsigned blockCount);
