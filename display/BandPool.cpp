/*
 * Shares the bands of one job between the calling thread and waiting helpers, which all draw band
 * numbers from one atomic counter, so a slow band holds up only the thread that took it. Run
 * publishes the job under the mutex with a new generation number, which tells a helper that there
 * is work it has not seen. Run then waits until no helper counts as working.
 */
#include "display/BandPool.h"

BandPool::BandPool(unsigned helpers) {
    m_threads.reserve(helpers);
    for (unsigned index = 0; index < helpers; ++index) {
        m_threads.emplace_back([this, index] { Work(index); });
    }
}

BandPool::~BandPool() {
    {
        // Set under the mutex so that a helper between its test and its sleep cannot miss the
        // wake.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_started.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

void BandPool::TakeBands(const std::function<void(unsigned)>& job, unsigned count) {
    for (unsigned band = m_next.fetch_add(1); band < count; band = m_next.fetch_add(1)) {
        job(band);
    }
}

void BandPool::Run(unsigned count, unsigned helpers, const std::function<void(unsigned)>& job) {
    std::lock_guard run(m_runMutex);
    {
        std::lock_guard lock(m_mutex);
        m_job = &job;
        m_count = count;
        m_helpers = helpers;
        m_next.store(0);
        ++m_generation;
    }
    if (helpers > 0 && count > 1) {
        m_started.notify_all();
    }
    TakeBands(job, count);
    // Every band has been taken; a helper still drawing one counts as working until it is done.
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [this] { return m_working == 0; });
    // Cleared under the lock that saw no helper working, so one that wakes late finds null and
    // waits again.
    m_job = nullptr;
    m_count = 0;
}

void BandPool::Work(unsigned index) {
    std::uint64_t seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_started.wait(lock, [&] { return m_stopping || m_generation != seen; });
        if (m_stopping) {
            return;
        }
        seen = m_generation;
        if (index >= m_helpers || m_job == nullptr) {
            continue;
        }
        const std::function<void(unsigned)>& job = *m_job;
        const unsigned count = m_count;
        ++m_working;
        lock.unlock();
        TakeBands(job, count);
        lock.lock();
        if (--m_working == 0) {
            m_finished.notify_all();
        }
    }
}
