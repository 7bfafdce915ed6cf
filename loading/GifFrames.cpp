/*
 * Plays a GIF by decoding its blocks one by one and drawing them on a single canvas until one ends
 * a displayed frame. Between calls, Next keeps its place as the number and the file offset of the
 * next block, and both go back to zero after the last frame. GifFrameAt runs such a play from the
 * start up to one frame.
 */
#include "loading/GifFrames.h"

#include "loading/PicturePages.h"

#include <algorithm>

namespace {

// A later block's decode adds to what the frame took, and its messages follow the first's.
void AddDecode(LoadResult& frame, LoadResult& block) {
    for (auto& message : block.freeImageMessages) {
        frame.freeImageMessages.push_back(std::move(message));
    }
    // The blocks are decoded one after the other, so their times add up, while the peak is that of
    // the hungriest decoder.
    frame.usage.wallTime += block.usage.wallTime;
    frame.usage.processorTime += block.usage.processorTime;
    frame.usage.peakMemoryBytes =
        std::max(frame.usage.peakMemoryBytes, block.usage.peakMemoryBytes);
}

}  // namespace

GifFrames::GifFrames(const std::string& path, int flags, int cancel,
                     std::optional<LoadResult> firstBlock)
    : m_path(path), m_flags(flags), m_cancel(cancel), m_firstBlock(std::move(firstBlock)) {}

LoadResult GifFrames::DecodeBlock(unsigned block) {
    // The block handed in serves once; when the play comes round to block 0 again, it is decoded
    // anew.
    if (block == 0 && m_firstBlock) {
        LoadResult first = std::move(*m_firstBlock);
        m_firstBlock.reset();
        return first;
    }
    m_blocksDecoded += 1;
    // With kGifBlock, Finish returns the bare block; otherwise it would play the GIF through this
    // class again, without end.
    PictureDecode decode(m_path, m_flags, block, DecodeAs::kGifBlock, m_cancel, m_nextOffset);
    decode.Wait();
    return decode.Finish();
}

LoadResult GifFrames::Next() {
    LoadResult frame;
    for (;;) {
        LoadResult block = DecodeBlock(m_nextBlock);
        AddDecode(frame, block);
        // The position has not moved yet, so another call asks for the same block again.
        if (block.cancelled || !block.failure.empty() || !block.picture) {
            frame.cancelled = block.cancelled;
            frame.failure = std::move(block.failure);
            return frame;
        }
        const std::optional<GifBlock> place = GifBlockOf(block.picture.get());
        const PicturePages pages = PagesOf(block.picture.get());
        if (!place) {
            return frame;
        }
        if (m_nextBlock == 0) {
            m_canvas.Clear();
            m_frame = 0;
            m_frameCount = place->frameCount;
            m_loops = pages.loops;
        }
        // A block that does not lie past the one before it would play for ever.
        if (place->blockFollows && place->nextOffset <= m_nextOffset) {
            frame.failure = "The picture decoder gave an answer that does not hold together.";
            return frame;
        }
        if (!m_canvas.Draw(block.picture.get(), *place)) {
            frame.failure = "There is not enough memory to hold the picture.";
            return frame;
        }
        const unsigned shown = m_frame;
        m_nextBlock += 1;
        m_nextOffset = place->nextOffset;
        if (place->endsFrame) {
            m_frame += 1;
        }
        // With 3 frames, the block that ends the third raises m_frame to 3 and sends the next call
        // back to block 0, while `shown` still says 2.
        if (!place->blockFollows || (place->endsFrame && m_frame >= m_frameCount)) {
            m_nextBlock = 0;
            m_nextOffset = 0;
        }
        if (place->endsFrame) {
            frame.picture.reset(m_canvas.Copy());
            if (!frame.picture) {
                frame.failure = "There is not enough memory to hold the picture.";
                return frame;
            }
            if (m_frameCount > 1) {
                RecordPages(frame.picture.get(),
                            {shown, m_frameCount, pages.frameMilliseconds, m_loops});
            }
            return frame;
        }
    }
}

LoadResult GifFrameAt(const std::string& path, int flags, int cancel,
                      std::optional<LoadResult> firstBlock, unsigned page) {
    // Earlier frames are made and dropped, because each one is drawn over what the ones before it
    // left.
    GifFrames frames(path, flags, cancel, std::move(firstBlock));
    for (unsigned expected = 0;; ++expected) {
        LoadResult frame = frames.Next();
        if (!frame.picture) {
            return frame;
        }
        const PicturePages pages = PagesOf(frame.picture.get());
        if (pages.page == page) {
            return frame;
        }
        // The frames count up from the first; a file that says otherwise has no such frame.
        if (page >= pages.count || pages.page != expected) {
            return {};
        }
    }
}
