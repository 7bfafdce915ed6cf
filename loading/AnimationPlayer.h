// The frames of an animated GIF after the one on the screen, made on a thread of their own
// ahead of their time, each with its display form: the thread that shows them only swaps a
// frame in. One frame waits ready; the next is made once it has been taken, so a long
// animation holds no more than two frames beside the one shown.
#pragma once

#include "loading/LoadPicture.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class AnimationPlayer {
  public:
    // Starts with the frame after the first, which the open shows.
    AnimationPlayer(const std::string& path, int flags);
    // Stops the decode under way and waits for the thread.
    ~AnimationPlayer();
    AnimationPlayer(const AnimationPlayer&) = delete;
    AnimationPlayer& operator=(const AnimationPlayer&) = delete;

    // The next frame once it is made, nothing while it is still being made. After the last
    // frame comes the first. A frame that failed, with its reasons, is the last one given.
    std::optional<LoadResult> TakeNext();
    // How many blocks the thread has had decoded so far.
    unsigned BlocksDecoded() const;

  private:
    void Play(const std::string& path, int flags);

    mutable std::mutex m_mutex;
    std::condition_variable m_taken;
    std::optional<LoadResult> m_ready;
    unsigned m_blocksDecoded = 0;
    bool m_stopping = false;
    // An eventfd: readable once the player stops, so the decode under way ends at once.
    int m_stop = -1;
    std::thread m_thread;
};
