// A GIF plays as its file says: blocks drawn where they are placed, over what the blocks
// before them left and disposed of as they asked, blocks without a delay in the frame of the
// block after them; each frame costs its own blocks, whatever its place in the file.
#include "LoaderFixture.h"
#include "loading/AnimationPlayer.h"
#include "loading/GifBlock.h"
#include "loading/GifFrames.h"
#include "loading/PicturePages.h"
#include "support/TestGifs.h"

#include <chrono>
#include <thread>

namespace {

using Frame = std::vector<std::string>;

// Colour bytes for the rows of a block; the expected frames spell the same colours as letters,
// with a dot for a transparent pixel.
constexpr BYTE R = kGifRed;
constexpr BYTE G = kGifGreen;
constexpr BYTE B = kGifBlue;
constexpr BYTE W = kGifWhite;

// A block of one colour with no transparent index named. The delay is in milliseconds, and the
// default disposal of 1 leaves the block on the screen for the next one to be drawn over.
TestGifBlock Flat(unsigned left, unsigned top, unsigned width, unsigned height, BYTE colour,
                  unsigned delay = 100, BYTE disposal = 1) {
    return {left, top, std::vector(height, std::vector(width, colour)), delay, disposal};
}

// One GIF as the blocks written to it and the frames it must show, rows from the top down. The two
// counts differ when a block has no delay of its own.
struct GifCase {
    const char* name;
    std::vector<TestGifBlock> blocks;
    // Every displayed frame in turn, on a screen of 4 x 2.
    std::vector<Frame> frames;
};

// A block's disposal shows only in the frame after its own. In the background case the green pair
// at columns 1 and 2 is seen in frame 1, then cleared, so frame 2 has "R..R" on top and not the
// red from before. Without a delay a block ends no frame: red with delay 0 and then green give the
// single frame "RRGG". The last block ends one in any case, so the tiled still, whose four delays
// are all 0, makes one frame.
const GifCase kCases[] = {
    {"LeaveKeepsTheBlockUnderTheNext",
     {Flat(0, 0, 4, 2, R), Flat(1, 1, 2, 1, G)},
     {{"RRRR", "RRRR"}, {"RRRR", "RGGR"}}},
    {"BackgroundClearsTheBlockToTransparent",
     {Flat(0, 0, 4, 2, R), Flat(1, 0, 2, 1, G, 100, kGifDisposeToBackground), Flat(3, 1, 1, 1, B)},
     {{"RRRR", "RRRR"}, {"RGGR", "RRRR"}, {"R..R", "RRRB"}}},
    {"PreviousRestoresWhatTheBlockCovered",
     {Flat(0, 0, 4, 2, R), Flat(0, 0, 2, 2, G, 100, kGifDisposeToPrevious), Flat(3, 0, 1, 1, B)},
     {{"RRRR", "RRRR"}, {"GGRR", "GGRR"}, {"RRRB", "RRRR"}}},
    {"PreviousOnTheFirstBlockRestoresTheEmptyScreen",
     {Flat(1, 0, 2, 1, W, 100, kGifDisposeToPrevious), Flat(0, 1, 1, 1, B)},
     {{".WW.", "...."}, {"....", "B..."}}},
    {"AnOffsetBlockLeavesTheRestOfTheScreenTransparent", {Flat(2, 1, 2, 1, B)}, {{"....", "..BB"}}},
    {"ABlockPastTheScreenIsCutAtItsEdge", {Flat(3, 1, 3, 2, G)}, {{"....", "...G"}}},
    {"TheTransparentIndexShowsWhatLiesUnder",
     {Flat(0, 0, 4, 2, R), {0, 0, {{G, W, W, G}}, 100, 1, W}},
     {{"RRRR", "RRRR"}, {"GRRG", "RRRR"}}},
    {"ABlockWithoutDelayIsDrawnIntoTheFrameOfTheNext",
     {Flat(0, 0, 2, 2, R, 0), Flat(2, 0, 2, 2, G), Flat(0, 0, 1, 1, B)},
     {{"RRGG", "RRGG"}, {"BRGG", "RRGG"}}},
    {"ATiledStillIsOnePicture",
     {Flat(0, 0, 2, 1, R, 0), Flat(2, 0, 2, 1, G, 0), Flat(0, 1, 2, 1, B, 0),
      Flat(2, 1, 2, 1, W, 0)},
     {{"RRGG", "BBWW"}}},
};

// GoogleTest finds this by the argument's type and prints the case's name on a failure, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const GifCase& gif, std::ostream* out) {
    *out << gif.name;
}

// The fixture already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class GifFrameCases : public LoaderFixture, public testing::WithParamInterface<GifCase> {
  protected:
    // A failed write is only recorded here, since a fatal assertion cannot be used in a function
    // that returns a value; the path is returned either way.
    std::string Write() {
        const std::string path = PathOf("case.gif");
        EXPECT_TRUE(WriteTestGif(path, 4, 2, GetParam().blocks));
        return path;
    }
};

TEST_P(GifFrameCases, EveryFrameOpensAsItsPageWithTheScreenItShows) {
    const std::string path = Write();
    const std::vector<Frame>& frames = GetParam().frames;
    for (unsigned page = 0; page < frames.size(); ++page) {
        // Each page is loaded by a call of its own, so a later frame must come out right without
        // the caller having opened those before it.
        LoadedPictureHandle frame(LoadPicture(path, 0, page));
        ASSERT_TRUE(frame) << "page " << page;
        EXPECT_EQ(FrameLetters(frame.get()), frames[page]) << "page " << page;
        EXPECT_EQ(PagesOf(frame.get()).page, page);
        EXPECT_EQ(PagesOf(frame.get()).count, frames.size());
    }
    // Pages count from 0, so frames.size() is the first page past the end: it gives no picture,
    // and no message box either.
    EXPECT_FALSE(LoadedPictureHandle(LoadPicture(path, 0, static_cast<unsigned>(frames.size()))));
    EXPECT_TRUE(shown.empty());
}

TEST_P(GifFrameCases, PlayingGoesThroughTheFramesInTurnAndBackToTheFirst) {
    const std::string path = Write();
    const std::vector<Frame>& frames = GetParam().frames;
    GifFrames playing(path, 0);
    // The second round shows that the screen starts empty again: a first block that leaves pixels
    // open must not let the last frame show through.
    for (unsigned turn = 0; turn < 2 * frames.size(); ++turn) {
        const LoadResult frame = playing.Next();
        ASSERT_TRUE(frame.picture) << "turn " << turn << ": " << frame.failure;
        EXPECT_EQ(FrameLetters(frame.picture.get()), frames[turn % frames.size()])
            << "turn " << turn;
    }
    // Blocks are counted, not frames: the tiled still takes 2 turns for its one frame and decodes
    // 2 * 4 = 8 blocks.
    EXPECT_EQ(playing.BlocksDecoded(), 2 * GetParam().blocks.size());
}

INSTANTIATE_TEST_SUITE_P(Gifs, GifFrameCases, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class GifPlaying : public LoaderFixture {
  protected:
    // Also the width of the screen, so that each frame has a column of its own for the dot.
    static constexpr unsigned kFrames = 24;

    // Frame k shows a white pixel at k on a red line, drawn over the frame before it by a
    // block of two pixels: the old white one back to red, and the new one.
    std::string MovingDot() {
        std::vector<TestGifBlock> blocks = {Flat(0, 0, kFrames, 1, R, 30)};
        blocks[0].rows[0][0] = W;
        // Block k covers columns k - 1 and k. For k = 5 it lies at left 4, turns column 4 back to
        // red and makes column 5 white; the rest of the line comes from the blocks before it.
        for (unsigned k = 1; k < kFrames; ++k) {
            blocks.push_back({k - 1, 0, {{R, W}}, 30, 1});
        }
        const std::string path = PathOf("dot.gif");
        EXPECT_TRUE(WriteTestGif(path, kFrames, 1, blocks));
        return path;
    }

    static unsigned DotAt(FIBITMAP* frame) {
        const std::string row = FrameLetters(frame).at(0);
        // Without a white pixel find gives npos, which the cast turns into a number far above any
        // frame index, so the comparison fails.
        return static_cast<unsigned>(row.find('W'));
    }
};

TEST_F(GifPlaying, EachFrameDecodesItsOwnBlockWhateverItsPlace) {
    const std::string path = MovingDot();
    GifFrames playing(path, 0);
    // Two turns past the end cover the wrap: turn 24 shows frame 0 again and must also cost a
    // single block.
    for (unsigned k = 0; k < kFrames + 2; ++k) {
        const LoadResult frame = playing.Next();
        ASSERT_TRUE(frame.picture) << k;
        EXPECT_EQ(DotAt(frame.picture.get()), k % kFrames);
        EXPECT_EQ(playing.BlocksDecoded(), k + 1) << "frame " << k << " decoded one block";
    }
}

TEST_F(GifPlaying, ThePlayerHasTheNextFrameReadyWithItsFormAndHoldsOnlyThat) {
    const std::string path = MovingDot();
    AnimationPlayer player(path, 0);
    // The player's first frame is frame 1, the one after the page it was given, so k starts at 1;
    // k = 24 comes round to page 0 and k = 25 to page 1.
    for (unsigned k = 1; k <= kFrames + 1; ++k) {
        std::optional<LoadResult> frame;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // An empty optional means the frame is not ready yet, so the loop asks again. A result
        // without a picture ends the loop as well and fails the assertion below, as does running
        // out of the ten seconds.
        while (!(frame = player.TakeNext()) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(frame && frame->picture) << "frame " << k;
        EXPECT_TRUE(frame->display);
        EXPECT_EQ(PagesOf(frame->picture.get()).page, k % kFrames);
        EXPECT_EQ(DotAt(frame->picture.get()), k % kFrames);
    }
    // The frame after the one taken is made, and no other: the first frame again, then two.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The 27 blocks are block 0, which lies under frame 1, the 25 frames taken, and the one that
    // waits.
    EXPECT_EQ(player.BlocksDecoded(), kFrames + 3);
}

TEST_F(GifPlaying, TheDecoderHandsBackABlockAsTheFileHoldsIt) {
    const std::string path = MovingDot();
    PictureDecode decode(path, 0, 5, DecodeAs::kGifBlock);
    decode.Wait();
    const LoadResult block = decode.Finish();
    ASSERT_TRUE(block.picture);
    // Block 5 comes back two pixels wide, not drawn onto the screen of 24; its place travels with
    // the bitmap and is read by GifBlockOf.
    EXPECT_EQ(FreeImage_GetWidth(block.picture.get()), 2u);
    const std::optional<GifBlock> place = GifBlockOf(block.picture.get());
    ASSERT_TRUE(place);
    EXPECT_EQ(place->left, 4u);
    EXPECT_EQ(place->screenWidth, kFrames);
    EXPECT_EQ(place->frameCount, 0u) << "only the first block counts the frames";
    // Block 5 has a delay, so a frame ends with it, and blocks 6 to 23 are still to come.
    EXPECT_TRUE(place->endsFrame);
    EXPECT_TRUE(place->blockFollows);
    EXPECT_EQ(PagesOf(block.picture.get()).frameMilliseconds, 30u);
}

}  // namespace
