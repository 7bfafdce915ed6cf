// The load whose wait runs beside its owner: what it hands back, and when it hands back nothing.
#include "LoaderFixture.h"

#include "loading/BackgroundLoad.h"
#include "platform/thread/Messages.h"

#include <sys/stat.h>

#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

class BackgroundLoadTest : public LoaderFixture {
  protected:
    // A decoder that reads its request and then never answers.
    std::string SlowDecoder() {
        const std::string path = PathOf("slow-decoder");
        // The temporary stream closes at the end of this statement, so the script is complete
        // before its mode changes and anything runs it. `exec` puts the sleep in the shell's own
        // process, so ending that one process leaves no sleeping child behind.
        std::ofstream(path) << "#!/bin/sh\ncat <&4 >/dev/null\nexec sleep 60\n";
        EXPECT_EQ(chmod(path.c_str(), 0700), 0);
        return path;
    }

    // Runs this thread's queue, as the GUI thread's event loop would, until `done` holds.
    template <typename Done>
    bool PumpUntil(Done done, std::chrono::milliseconds limit = 20s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < until) {
            ProcessPendingMessages();
            std::this_thread::sleep_for(2ms);
        }
        // Asked once more, so a condition that came true in the last pass counts even when the
        // deadline has gone by.
        return done();
    }
};

TEST_F(BackgroundLoadTest, HandsTheResultBackOnTheOwnersThread) {
    const std::string path = PathOf("small.png");
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, MakeRandomPicture(7, 5, 24, 3).get(), path.c_str(), 0));
    // The callbacks write to these variables by reference, so they are declared before the load
    // and outlive it.
    std::optional<LoadResult> result;
    DWORD ranOn = 0;
    bool slow = false;
    BackgroundLoad load(
        path, 0,
        [&](LoadResult loaded) {
            ranOn = GetCurrentThreadId();
            result = std::move(loaded);
        },
        10s, [&slow] { slow = true; });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(ranOn, GetCurrentThreadId());
    ASSERT_NE(result->picture, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(result->picture.get()), 7u);
    ASSERT_TRUE(result->display.has_value());
    EXPECT_EQ(result->display->Colour(), result->picture.get()) << "24 bits are drawn as they are";
    EXPECT_GT(result->usage.peakMemoryBytes, 0u);
    EXPECT_FALSE(slow);
}

// The conversion for the display runs beside the owner too, and its form comes with the
// picture.
TEST_F(BackgroundLoadTest, HandsBackThePicturesDisplayFormMadeOnTheWaitingThread) {
    const std::string path = PathOf("palette.png");
    BitmapHandle palette = MakeFlatPicture(9, 4, 8, 2);
    // RGBQUAD lists blue first, so {10, 20, 250} has red 250, the value looked for in the 24-bit
    // form below.
    FreeImage_GetPalette(palette.get())[2] = RGBQUAD{10, 20, 250, 0};
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, palette.get(), path.c_str(), 0));
    std::optional<LoadResult> result;
    BackgroundLoad load(
        path, 0, [&](LoadResult loaded) { result = std::move(loaded); }, 10s, [] {});
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    ASSERT_NE(result->picture, nullptr);
    ASSERT_TRUE(result->display.has_value());
    EXPECT_TRUE(result->display->IsCopy());
    EXPECT_EQ(FreeImage_GetBPP(result->display->Colour()), 24u);
    EXPECT_EQ(FreeImage_GetScanLine(result->display->Colour(), 0)[FI_RGBA_RED], 250);
    EXPECT_TRUE(result->displayMessages.empty());
}

TEST_F(BackgroundLoadTest, ASlowDecoderIsNoticedAndACancelledOneHandsBackNothing) {
    SetDecoderPath(SlowDecoder());
    int finished = 0;
    int slow = 0;
    auto load = std::make_unique<BackgroundLoad>(
        PathOf("any.png"), 0, [&](LoadResult) { ++finished; }, 50ms, [&slow] { ++slow; });
    // Waiting for the slow callback first means that the load is past its 50 ms and still without
    // an answer when it is cancelled.
    ASSERT_TRUE(PumpUntil([&] { return slow > 0; }));
    const auto cancelled = std::chrono::steady_clock::now();
    load->Cancel();
    load.reset();
    // The decoder sleeps for 60 s, so less than 5 s shows that neither Cancel nor the destructor
    // waits for it to end.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 5s);
    // The condition never holds, so this pumps for the full 100 ms. A result still in the queue
    // would be delivered here; without the pumping, the zero below would prove little.
    PumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(slow, 1);
    EXPECT_TRUE(shown.empty());
}

}  // namespace
