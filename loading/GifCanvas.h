// A GIF's logical screen, kept from block to block: each block is drawn over what the blocks
// before it left, after the one before it has been disposed of as it asked. The screen starts
// transparent, and what no block covers stays so; a block past the screen's edge is cut there.
#pragma once

#include "loading/GifBlock.h"
#include "pixels/BitmapHandle.h"

#include <FreeImage.h>

class GifCanvas {
  public:
    // Draws the block, of any depth FreeImage converts to 32 bits; its transparent pixels
    // leave the screen as it was. False when the memory for it could not be had.
    bool Draw(FIBITMAP* block, const GifBlock& place);
    // A 32-bit copy of the screen as it shows now, for the caller to own; null before the
    // first block or without memory.
    FIBITMAP* Copy() const;
    // Back to the empty screen that the first block is drawn on.
    void Clear();

  private:
    struct Area {
        unsigned left = 0;
        unsigned top = 0;
        unsigned width = 0;
        unsigned height = 0;
    };

    void DisposeOfLast();

    BitmapHandle m_screen;
    // What the last block covered, when it asked for that to come back.
    BitmapHandle m_under;
    Area m_last;
    unsigned m_lastDisposal = 0;
};
