// Runs the decoder program as a child process that inherits only the descriptors it is given,
// and waits for it no longer than a wall-clock deadline.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct DecoderExit {
    enum class Kind {
        kExited,      // code is the exit status
        kSignalled,   // code is the signal
        kTimedOut,    // killed by us at the deadline
        kNotStarted,  // code is the errno of the failed start
    };
    Kind kind = Kind::kNotStarted;
    int code = 0;
};

// The child gets /dev/null as standard input and output, our standard error (FreeImage's
// libraries print warnings there), `answerDescriptor` as kAnswerDescriptor, and nothing else. It
// runs in a process group of its own, so that the kill at the deadline, and the sweep after it
// ends, also reach anything it may have started.
DecoderExit RunDecoder(const std::string& program, const std::vector<std::string>& arguments,
                       int answerDescriptor, std::chrono::milliseconds deadline);
