/*
 * Decodes an animation's frames on a worker thread and hands them over one at a time through
 * m_ready, which m_mutex guards. Play fills that slot and sleeps on m_taken until TakeNext empties
 * it or the destructor sets m_stopping. A frame without a picture is handed over like the others,
 * then ends the thread.
 */
#include "loading/AnimationPlayer.h"

#include "loading/GifFrames.h"
#include "loading/OpenPolicy.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

AnimationPlayer::AnimationPlayer(const std::string& path, int flags)
    : m_stop(eventfd(0, EFD_CLOEXEC)) {
    m_thread = std::thread([this, path, flags] { Play(path, flags); });
}

AnimationPlayer::~AnimationPlayer() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_taken.notify_all();
    const std::uint64_t one = 1;
    while (m_stop >= 0 && write(m_stop, &one, sizeof one) < 0 && errno == EINTR) {
    }
    // The descriptor is closed only after the join, because the decode on the thread uses it until
    // then.
    m_thread.join();
    if (m_stop >= 0) {
        close(m_stop);
    }
}

std::optional<LoadResult> AnimationPlayer::TakeNext() {
    std::optional<LoadResult> frame;
    {
        std::lock_guard lock(m_mutex);
        frame = std::move(m_ready);
        // A moved-from optional still counts as full, so without the reset Play would go on
        // waiting.
        m_ready.reset();
    }
    m_taken.notify_all();
    return frame;
}

unsigned AnimationPlayer::BlocksDecoded() const {
    std::lock_guard lock(m_mutex);
    return m_blocksDecoded;
}

void AnimationPlayer::Play(const std::string& path, int flags) {
    GifFrames frames(path, flags, m_stop);
    // The first frame is on the screen already; it is made again only to start the screen.
    LoadResult frame = frames.Next();
    bool playing = frame.picture != nullptr;
    if (playing) {
        frame = frames.Next();
    }
    for (;;) {
        // Kept in a local because `frame` is moved from before the test that ends the loop.
        playing = frame.picture != nullptr;
        if (playing) {
            PrepareDisplay(frame);
        }
        std::unique_lock lock(m_mutex);
        m_blocksDecoded = frames.BlocksDecoded();
        if (m_stopping || frame.cancelled) {
            return;
        }
        m_ready = std::move(frame);
        m_taken.wait(lock, [this] { return m_stopping || !m_ready; });
        if (m_stopping || !playing) {
            return;
        }
        lock.unlock();
        frame = frames.Next();
    }
}
