// A decoder child process, started before its request is known so that an open does not wait
// for the program's start, and used for one request only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

struct DecoderExit {
    enum class Kind {
        kExited,      // code is the exit status
        kSignalled,   // code is the signal
        kTimedOut,    // killed by us at the deadline
        kNotStarted,  // code is the errno of the failed start
        kCancelled,   // killed by us on request
    };
    Kind kind = Kind::kNotStarted;
    int code = 0;
    // What the decoder took, as the kernel counted it when it was reaped.
    std::uint64_t peakMemoryBytes = 0;
    std::chrono::microseconds processorTime{0};
};

// The child gets /dev/null as standard input, output and error (what it has to say goes into
// its answer, never to the terminal), a fresh memory file for its answer as kAnswerDescriptor, its
// end of the request socket as kRequestDescriptor, and nothing else. It runs in a process group
// of its own, so that the kill at the deadline, and the sweep after it ends, also reach anything
// it may have started. Until it has a request it only waits; it sets its own limits when one
// comes.
class DecoderProcess {
  public:
    explicit DecoderProcess(const std::string& program);
    // A decoder that was never sent a request ends on the closed socket; it is killed and
    // reaped all the same.
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    // The errno of a failed start, 0 once the program runs.
    int StartError() const { return m_startError; }
    const std::string& Program() const { return m_program; }
    // False after a fork: the process is the parent's child, not this process's.
    bool Ours() const;

    // Sends the request and ends the stream. False when the decoder is gone or was never
    // started; a decoder that got its request may still end in any way.
    bool Send(const std::string& request);
    // Waits until the decoder has ended, `deadline` has passed or `cancel` (a descriptor, or
    // -1) has become readable, then kills its process group and reaps it. Call once, after
    // Send.
    DecoderExit Wait(std::chrono::milliseconds deadline, int cancel = -1);
    // True once the decoder has ended or `cancel` has become readable, false when `within`
    // passed first. The decoder is left as it is.
    bool AwaitEnd(std::chrono::milliseconds within, int cancel = -1) const;
    // The answer file, which only this process holds once Wait has returned.
    int AnswerFile() const { return m_answer; }

  private:
    std::string m_program;
    pid_t m_owner;
    pid_t m_child = 0;
    int m_startError = 0;
    int m_answer = -1;
    int m_request = -1;
    bool m_reaped = false;
};
