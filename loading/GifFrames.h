// The displayed frames of a GIF as it plays, one after the other. Each frame is made of the
// blocks the file draws into it (GifBlock.h), each decoded alone by a decoder of its own and
// drawn onto a screen kept from frame to frame (GifCanvas.h): a frame costs the blocks it is
// made of, whatever its place in the file.
#pragma once

#include "loading/GifBlock.h"
#include "loading/GifCanvas.h"
#include "loading/LoadPicture.h"

#include <cstdint>
#include <optional>
#include <string>

class GifFrames {
  public:
    // `cancel` (a descriptor, or -1) stops the decode under way once it becomes readable. The
    // first block, when the open has decoded it already, is not decoded again.
    GifFrames(const std::string& path, int flags, int cancel = -1,
              std::optional<LoadResult> firstBlock = {});

    // The next frame, from the first; after the last comes the first again, on a clear screen.
    // Its picture is the screen at 32 bits, recorded as its page (PicturePages.h) with the
    // delay of its last block. A block that fails to load fails the frame, with its reasons.
    LoadResult Next();
    // How many blocks the decoders have been asked for.
    unsigned BlocksDecoded() const { return m_blocksDecoded; }

  private:
    LoadResult DecodeBlock(unsigned block);

    std::string m_path;
    int m_flags;
    int m_cancel;
    std::optional<LoadResult> m_firstBlock;
    GifCanvas m_canvas;
    unsigned m_nextBlock = 0;
    std::uint64_t m_nextOffset = 0;
    unsigned m_frame = 0;
    unsigned m_frameCount = 1;
    unsigned m_loops = 0;
    unsigned m_blocksDecoded = 0;
};

// Frame `page` of a GIF: the blocks from the first on are played up to the end of that frame.
// Nothing, without a failure, when the file has fewer frames.
LoadResult GifFrameAt(const std::string& path, int flags, int cancel,
                      std::optional<LoadResult> firstBlock, unsigned page);
