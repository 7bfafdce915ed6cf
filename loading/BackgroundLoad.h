// A load whose wait runs on a thread of its own, so that the thread that asked for it (the GUI
// thread) goes on handling its messages. The same thread makes the picture's display form
// (PrepareDisplay in OpenPolicy.h). What the load comes to is handed back to the thread that
// asked through its queue.
#pragma once

#include "loading/LoadPicture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class BackgroundLoad {
  public:
    // Starts the decoder for `path` on the calling thread, which must have a queue (GUI thread
    // or CWinThread). There, later, `finished` gets the result with its display form; before
    // it, once the decoder has been at work for `slowAfter`, `slow` runs. A file of pages is
    // decoded at `page`.
    BackgroundLoad(const std::string& path, int flags, std::function<void(LoadResult)> finished,
                   std::chrono::milliseconds slowAfter, std::function<void()> slow,
                   unsigned page = kOpeningPage);
    // Cancels and waits for the waiting thread, which by then has only to reap the decoder, or
    // to finish a display form it had begun.
    ~BackgroundLoad();
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

    // On the calling thread: kills the decoder's process group at once. Neither callback runs
    // after this, even if its turn in the queue has already come.
    void Cancel();

  private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_waiter;
};
