// GIFs of a few pixels written in a test, block by block, with FreeImage's GIF writer: each
// block's place, delay, disposal and transparent index go into the file as the test says.
#pragma once

#include <FreeImage.h>

#include <string>
#include <vector>

// The palette every block uses: red, green, blue, white.
enum GifColour : BYTE { kGifRed, kGifGreen, kGifBlue, kGifWhite };

struct TestGifBlock {
    unsigned left = 0;
    unsigned top = 0;
    // Palette indices, rows from the top.
    std::vector<std::vector<BYTE>> rows;
    unsigned delayMilliseconds = 100;
    BYTE disposal = 1;
    int transparentIndex = -1;
};

// A GIF of a screen of the given size that plays for ever. False when FreeImage wrote nothing.
bool WriteTestGif(const std::string& path, unsigned screenWidth, unsigned screenHeight,
                  const std::vector<TestGifBlock>& blocks);

// A 32-bit frame as letters, rows from the top: R, G, B, W for opaque pixels of the palette's
// colours, '.' for transparent ones, '?' for anything else.
std::vector<std::string> FrameLetters(FIBITMAP* frame);
