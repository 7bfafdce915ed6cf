/*
 * Starts a helper program ahead of need, hands it one request over a socket and reports how it
 * ended; its answer comes back through a memory file. The constructor prepares both channels and
 * spawns, Send delivers the request and closes the stream, and Wait watches the child, kills its
 * process group and reaps it. m_child stays 0 when the start failed, and the methods that need a
 * child check for that first. m_reaped keeps the destructor from signalling a process number that
 * may since belong to another process.
 */
#include "loading/DecoderProcess.h"

#include "loading/DecodeRequest.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

// The descriptors the child is given are moved above the numbers it gets them as, so that no
// duplication in the spawn overwrites a descriptor another one still has to be made from.
constexpr int kFirstFreeDescriptor = kRequestDescriptor + 1;

// Takes over the descriptor: when it has to move, the old number is closed and only the result may
// be used. A negative one passes through, so a failed call can be wrapped directly.
int AboveChildDescriptors(int descriptor) {
    if (descriptor < 0 || descriptor >= kFirstFreeDescriptor) {
        return descriptor;
    }
    const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
    close(descriptor);
    return moved;
}

class SpawnSettings {
  public:
    SpawnSettings(int answerDescriptor, int requestDescriptor) {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        // The child carries the actions out in the order they are added. Closing everything from
        // kFirstFreeDescriptor upwards has to come last, because the two duplications still read
        // from descriptors up there. The duplicates do not inherit close-on-exec, so they stay
        // open in the new program.
        m_ready =
            posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) ==
                0 &&
            posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) ==
                0 &&
            posix_spawn_file_actions_addopen(&m_actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) ==
                0 &&
            posix_spawn_file_actions_adddup2(&m_actions, answerDescriptor, kAnswerDescriptor) ==
                0 &&
            posix_spawn_file_actions_adddup2(&m_actions, requestDescriptor, kRequestDescriptor) ==
                0 &&
            posix_spawn_file_actions_addclosefrom_np(&m_actions, kFirstFreeDescriptor) == 0 &&
            SetAttributes();
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    bool Ready() const { return m_ready; }
    const posix_spawn_file_actions_t* Actions() const { return &m_actions; }
    const posix_spawnattr_t* Attributes() const { return &m_attributes; }

  private:
    // A fresh process group, no blocked signals and default dispositions: whatever the calling
    // thread has blocked or ignored, the limits' signals must reach the child.
    bool SetAttributes() {
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        // Group 0 makes the child the leader of a group numbered like its own pid, which is why
        // Wait and the destructor can signal the whole group as -m_child.
        return posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETPGROUP |
                                                           POSIX_SPAWN_SETSIGMASK |
                                                           POSIX_SPAWN_SETSIGDEF) == 0 &&
               posix_spawnattr_setpgroup(&m_attributes, 0) == 0 &&
               posix_spawnattr_setsigmask(&m_attributes, &none) == 0 &&
               posix_spawnattr_setsigdefault(&m_attributes, &all) == 0;
    }

    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
    bool m_ready = false;
};

// kTimedOut also stands for a wait that could not be carried out, so Wait kills a child that it
// cannot watch.
enum class WaitEnd { kEnded, kTimedOut, kCancelled };

// Waits until the child has ended, the deadline has passed or the cancel descriptor is
// readable; the child stays unreaped.
WaitEnd WaitForEnd(pid_t child, std::chrono::milliseconds deadline, int cancel) {
    // This descriptor becomes readable when the child ends, so a single poll covers both the child
    // and the cancel descriptor, and nothing is reaped yet.
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (handle < 0) {
        return WaitEnd::kTimedOut;
    }
    const auto until = std::chrono::steady_clock::now() + deadline;
    WaitEnd end = WaitEnd::kTimedOut;
    for (;;) {
        // The time left is worked out anew on each pass, so interruptions do not stretch the
        // deadline. Rounding up matters at the end: 0.4 ms left becomes a poll of 1 ms, where
        // truncation would give 0 and stop early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd watch[2] = {{handle, POLLIN, 0}, {cancel, POLLIN, 0}};
        const int ready = poll(watch, cancel >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (ready > 0) {
            // When both are ready at once, the child's end wins over the cancel.
            end = watch[0].revents != 0 ? WaitEnd::kEnded : WaitEnd::kCancelled;
            break;
        }
        if (ready < 0 && errno != EINTR) {
            break;
        }
    }
    close(handle);
    return end;
}

// A null usage is allowed for callers that do not want the figures. Until this has run, the ended
// child keeps its pid.
int Reap(pid_t child, rusage* usage) {
    int status = 0;
    while (wait4(child, &status, 0, usage) < 0 && errno == EINTR) {
    }
    return status;
}

std::chrono::microseconds Microseconds(const timeval& time) {
    return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
}

}  // namespace

DecoderProcess::DecoderProcess(const std::string& program) : m_program(program), m_owner(getpid()) {
    int sockets[2];
    m_answer =
        AboveChildDescriptors(memfd_create("korvel-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (m_answer < 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        m_startError = errno;
        return;
    }
    m_request = AboveChildDescriptors(sockets[0]);
    const int childEnd = AboveChildDescriptors(sockets[1]);
    if (m_request < 0 || childEnd < 0) {
        m_startError = errno;
        // Only the child's end needs closing here; m_answer and m_request are members, and the
        // destructor closes them.
        if (childEnd >= 0) {
            close(childEnd);
        }
        return;
    }
    SpawnSettings settings(m_answer, childEnd);
    if (!settings.Ready()) {
        m_startError = errno;
        close(childEnd);
        return;
    }
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    m_startError = posix_spawn(&m_child, program.c_str(), settings.Actions(), settings.Attributes(),
                               argv, environ);
    // With this copy gone, the child holds the only other end, so Send fails once the decoder has
    // died instead of filling a socket that nobody reads.
    close(childEnd);
    // A failed spawn leaves the pid unspecified; 0 is what the other methods take as no child.
    if (m_startError != 0) {
        m_child = 0;
    }
}

DecoderProcess::~DecoderProcess() {
    if (m_request >= 0) {
        close(m_request);
    }
    if (m_answer >= 0) {
        close(m_answer);
    }
    // A forked copy of this object closes its own descriptors but must leave the decoder to the
    // process that started it.
    if (m_child > 0 && !m_reaped && Ours()) {
        kill(-m_child, SIGKILL);
        Reap(m_child, nullptr);
    }
}

bool DecoderProcess::Ours() const {
    return getpid() == m_owner;
}

bool DecoderProcess::Send(const std::string& request) {
    if (m_child <= 0 || m_request < 0) {
        return false;
    }
    std::size_t sent = 0;
    // A stream socket may take only part of the request, so the rest is offered again.
    // MSG_NOSIGNAL turns a vanished reader into an error instead of a SIGPIPE that would end this
    // process.
    while (sent < request.size()) {
        const ssize_t wrote =
            send(m_request, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(wrote);
    }
    // Closing tells the decoder that the request is complete, and -1 makes a second Send return
    // false.
    close(m_request);
    m_request = -1;
    return sent == request.size();
}

bool DecoderProcess::AwaitEnd(std::chrono::milliseconds within, int cancel) const {
    return m_child <= 0 || WaitForEnd(m_child, within, cancel) != WaitEnd::kTimedOut;
}

DecoderExit DecoderProcess::Wait(std::chrono::milliseconds deadline, int cancel) {
    if (m_child <= 0) {
        return {DecoderExit::Kind::kNotStarted, m_startError};
    }
    const WaitEnd end = WaitForEnd(m_child, deadline, cancel);
    // While the child is unreaped its pid cannot be reused, so the group kill reaches only
    // what the child left behind, or the child itself when it overran or was cancelled.
    kill(-m_child, SIGKILL);
    rusage usage{};
    const int status = Reap(m_child, &usage);
    m_reaped = true;
    DecoderExit exit{DecoderExit::Kind::kExited, WEXITSTATUS(status)};
    // Our own SIGKILL would show up as a signal death, so the timeout and the cancel are tested
    // before the status is.
    if (end == WaitEnd::kTimedOut) {
        exit = {DecoderExit::Kind::kTimedOut, 0};
    } else if (end == WaitEnd::kCancelled) {
        exit = {DecoderExit::Kind::kCancelled, 0};
    } else if (WIFSIGNALED(status)) {
        exit = {DecoderExit::Kind::kSignalled, WTERMSIG(status)};
    }
    // Linux counts ru_maxrss in units of 1024 bytes: 2048 becomes 2097152 bytes.
    exit.peakMemoryBytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
    exit.processorTime = Microseconds(usage.ru_utime) + Microseconds(usage.ru_stime);
    return exit;
}
