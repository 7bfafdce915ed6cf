/*
 * Writes small GIFs through FreeImage's multi-page interface and turns decoded frames back into
 * letters, so that a test can compare pictures as text. Both directions share one palette table:
 * the writer copies it into each block, and the reader looks a pixel's colour up in it. Place,
 * delay and disposal travel as metadata on each block, screen size and loop count on the first
 * one.
 */
#include "support/TestGifs.h"

#include "pixels/BitmapHandle.h"

namespace {

// RGBQUAD stores blue first, so {0, 0, 255, 0} is red. The order must match GifColour and
// kLetters, since one index serves all three.
constexpr RGBQUAD kPalette[] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
constexpr char kLetters[] = "RGBW";

template <typename Value>
void SetAnimationTag(FIBITMAP* block, const char* key, FREE_IMAGE_MDTYPE type, Value value) {
    // Type, count and length come before the value, because FreeImage takes from them how many
    // bytes to copy. SetMetadata stores a clone, so this tag must still be deleted.
    FITAG* tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, key);
    FreeImage_SetTagType(tag, type);
    FreeImage_SetTagCount(tag, 1);
    FreeImage_SetTagLength(tag, sizeof value);
    FreeImage_SetTagValue(tag, &value);
    FreeImage_SetMetadata(FIMD_ANIMATION, block, key, tag);
    FreeImage_DeleteTag(tag);
}

}  // namespace

bool WriteTestGif(const std::string& path, unsigned screenWidth, unsigned screenHeight,
                  const std::vector<TestGifBlock>& blocks) {
    FIMULTIBITMAP* gif = FreeImage_OpenMultiBitmap(FIF_GIF, path.c_str(), TRUE, FALSE);
    if (!gif) {
        return false;
    }
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const TestGifBlock& wanted = blocks[k];
        const auto height = static_cast<unsigned>(wanted.rows.size());
        // The first row gives the width, so a block needs at least one row, and its rows must be
        // equally long.
        const auto width = static_cast<unsigned>(wanted.rows.front().size());
        const BitmapHandle block(
            FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 8));
        std::copy(std::begin(kPalette), std::end(kPalette), FreeImage_GetPalette(block.get()));
        for (unsigned y = 0; y < height; ++y) {
            BYTE* row = FreeImage_GetScanLine(block.get(), static_cast<int>(height - 1 - y));
            std::copy(wanted.rows[y].begin(), wanted.rows[y].end(), row);
        }
        if (wanted.transparentIndex >= 0) {
            FreeImage_SetTransparentIndex(block.get(), wanted.transparentIndex);
        }
        SetAnimationTag(block.get(), "FrameTime", FIDT_LONG, LONG(wanted.delayMilliseconds));
        SetAnimationTag(block.get(), "FrameLeft", FIDT_SHORT, WORD(wanted.left));
        SetAnimationTag(block.get(), "FrameTop", FIDT_SHORT, WORD(wanted.top));
        SetAnimationTag(block.get(), "DisposalMethod", FIDT_BYTE, wanted.disposal);
        if (k == 0) {
            SetAnimationTag(block.get(), "LogicalWidth", FIDT_SHORT, WORD(screenWidth));
            SetAnimationTag(block.get(), "LogicalHeight", FIDT_SHORT, WORD(screenHeight));
            SetAnimationTag(block.get(), "Loop", FIDT_LONG, LONG(0));
        }
        FreeImage_AppendPage(gif, block.get());
    }
    // Closing is the step that writes the file, so its result decides success.
    return FreeImage_CloseMultiBitmap(gif, 0) == TRUE;
}

std::vector<std::string> FrameLetters(FIBITMAP* frame) {
    std::vector<std::string> rows;
    if (!frame || FreeImage_GetBPP(frame) != 32) {
        return rows;
    }
    const unsigned height = FreeImage_GetHeight(frame);
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* line = FreeImage_GetScanLine(frame, static_cast<int>(height - 1 - y));
        std::string letters;
        for (unsigned x = 0; x < FreeImage_GetWidth(frame); ++x) {
            const BYTE* pixel = line + 4 * x;
            // A half-transparent pixel, say alpha 128, skips the palette search and stays '?'.
            char letter = pixel[FI_RGBA_ALPHA] == 0 ? '.' : '?';
            for (int c = 0; c < 4 && pixel[FI_RGBA_ALPHA] == 255; ++c) {
                if (pixel[FI_RGBA_RED] == kPalette[c].rgbRed &&
                    pixel[FI_RGBA_GREEN] == kPalette[c].rgbGreen &&
                    pixel[FI_RGBA_BLUE] == kPalette[c].rgbBlue) {
                    letter = kLetters[c];
                }
            }
            letters += letter;
        }
        rows.push_back(letters);
    }
    return rows;
}
