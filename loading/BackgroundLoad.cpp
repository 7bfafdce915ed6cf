#include "loading/BackgroundLoad.h"

#include "loading/OpenPolicy.h"
#include "platform/thread/Messages.h"

// Shared by the object, its waiting thread and the tasks it posts, which may run after the
// object is gone. `cancelled` is read and written only on the owner's thread; `abandoned` tells
// the waiting thread that no form is wanted any more.
struct BackgroundLoad::State {
    State(const std::string& path, int flags, unsigned page) : decode(path, flags, page) {}

    PictureDecode decode;
    DWORD owner = 0;
    std::function<void(LoadResult)> finished;
    std::function<void()> slow;
    bool cancelled = false;
    std::atomic<bool> abandoned = false;
};

BackgroundLoad::BackgroundLoad(const std::string& path, int flags,
                               std::function<void(LoadResult)> finished,
                               std::chrono::milliseconds slowAfter, std::function<void()> slow,
                               unsigned page)
    : m_state(std::make_shared<State>(path, flags, page)) {
    m_state->owner = GetCurrentThreadId();
    m_state->finished = std::move(finished);
    m_state->slow = std::move(slow);
    m_waiter = std::thread([state = m_state, slowAfter] {
        state->decode.Wait(slowAfter, [&state] {
            PostThreadTask(state->owner, [state] {
                if (!state->cancelled && state->slow) {
                    state->slow();
                }
            });
        });
        // A result that nobody takes gives its picture back wherever the last holder lets go.
        auto result = std::make_shared<LoadResult>(state->decode.Finish());
        if (!result->cancelled && !state->abandoned) {
            PrepareDisplay(*result);
        }
        PostThreadTask(state->owner, [state, result] {
            if (!state->cancelled && !result->cancelled && state->finished) {
                state->cancelled = true;
                state->finished(std::move(*result));
            }
        });
    });
}

BackgroundLoad::~BackgroundLoad() {
    Cancel();
    m_waiter.join();
}

void BackgroundLoad::Cancel() {
    if (!m_state->cancelled) {
        m_state->cancelled = true;
        m_state->abandoned = true;
        m_state->decode.Cancel();
    }
}
