// What the decoder reads of a GIF's structure itself. FreeImage reads the whole file's block
// structure before it decodes any block; the decoder reads only the block it is asked for,
// from where the block before it ended, and hands FreeImage that block alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A block ends its displayed frame when its graphic control asks for a delay, or when no block
// follows it: a block without a delay is drawn into the frame of the block after it.
bool EndsFrame(bool delayed, bool blockFollows);

// The file's displayed frames, from a walk through all its blocks that decodes none; what
// follows a block that does not hold together is left out. Nothing for a file too short to
// hold a screen.
std::optional<unsigned> FrameCountOf(const std::string& path);

struct GifBlockBytes {
    unsigned screenWidth = 0;
    unsigned screenHeight = 0;
    // A GIF of this block alone: the file's header and global colour table, the extensions
    // before the block, the block, the trailer.
    std::vector<unsigned char> file;
    bool delayed = false;
    bool blockFollows = false;
    // Where the extensions before the next block begin.
    std::uint64_t end = 0;
};

// The block whose extensions begin at `offset`, or at 0 the first. Nothing when the file
// holds no whole block there.
std::optional<GifBlockBytes> ReadGifBlockAt(const std::string& path, std::uint64_t offset);
