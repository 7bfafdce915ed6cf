// A few threads that draw the bands of one frame beside the display worker. The worker hands
// them a job and takes bands itself until every band is drawn; it holds its render lock all
// the while, so the bands read the render state as the worker left it and take no lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BandPool {
  public:
    // helpers: the threads beside the caller of Run.
    explicit BandPool(unsigned helpers);
    ~BandPool();
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;

    unsigned Helpers() const { return static_cast<unsigned>(m_threads.size()); }

    // Runs job(band) once for every band in [0, count), on the caller and on at most `helpers`
    // of the pool's threads, and returns when all have returned. The job must not throw. One
    // Run at a time: a second caller waits for the first.
    void Run(unsigned count, unsigned helpers, const std::function<void(unsigned)>& job);

  private:
    void Work(unsigned index);
    void TakeBands(const std::function<void(unsigned)>& job, unsigned count);

    std::mutex m_runMutex;
    std::mutex m_mutex;
    std::condition_variable m_started;
    std::condition_variable m_finished;
    const std::function<void(unsigned)>* m_job = nullptr;
    unsigned m_count = 0;
    unsigned m_helpers = 0;
    unsigned m_working = 0;
    std::uint64_t m_generation = 0;
    bool m_stopping = false;
    std::atomic<unsigned> m_next{0};
    std::vector<std::thread> m_threads;
};
