/*
 * Starts the decoder with posix_spawn, waits for its end through a process descriptor, then kills
 * its process group and reaps it. SpawnSettings holds the descriptor and signal setup that the
 * spawn call reads, so it has to live until that call returns. The child is reaped last, because
 * its pid names the group to kill, and only then is its status turned into a DecoderExit.
 */
#include "document/DecoderProcess.h"

#include "document/DecodeRequest.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

class SpawnSettings {
  public:
    explicit SpawnSettings(int answerDescriptor) {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        // The actions run in the child in the order they are added. Duplicating standard error
        // onto itself keeps it open across the exec even if it is marked close-on-exec. The answer
        // descriptor must be copied before the closing step: with 7 passed in, 7 is copied to 3,
        // then everything from 4 up is closed, 7 included.
        m_ready =
            posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) ==
                0 &&
            posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) ==
                0 &&
            posix_spawn_file_actions_adddup2(&m_actions, STDERR_FILENO, STDERR_FILENO) == 0 &&
            posix_spawn_file_actions_adddup2(&m_actions, answerDescriptor, kAnswerDescriptor) ==
                0 &&
            posix_spawn_file_actions_addclosefrom_np(&m_actions, kAnswerDescriptor + 1) == 0 &&
            SetAttributes();
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    // A copy would destroy the same actions and attributes twice.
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
        // Each value below takes effect only with its flag set here. Group 0 makes the child's pid
        // its group id, which RunDecoder's kill of -child depends on.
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

// Waits until the child has ended or the deadline has passed; the child stays unreaped.
bool WaitForEnd(pid_t child, std::chrono::milliseconds deadline) {
    // A process descriptor becomes readable when the process ends, so poll can wait for it with a
    // timeout and without reaping it.
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (handle < 0) {
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + deadline;
    bool ended = false;
    for (;;) {
        // Computed anew on each pass, so an interrupted poll does not extend the deadline.
        // Rounding up turns a remaining 0.4 ms into 1; rounding down would give 0 and end the wait
        // early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd watch{handle, POLLIN, 0};
        const int ready = poll(&watch, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            ended = true;
            break;
        }
        if (ready < 0 && errno != EINTR) {
            break;
        }
    }
    close(handle);
    return ended;
}

int Reap(pid_t child) {
    int status = 0;
    // Only an interrupted wait is repeated.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

DecoderExit RunDecoder(const std::string& program, const std::vector<std::string>& arguments,
                       int answerDescriptor, std::chrono::milliseconds deadline) {
    SpawnSettings settings(answerDescriptor);
    if (!settings.Ready()) {
        return {DecoderExit::Kind::kNotStarted, errno};
    }
    // The pointers borrow the strings of program and arguments, which outlive the spawn; the list
    // must end with a null.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    const int error = posix_spawn(&child, program.c_str(), settings.Actions(),
                                  settings.Attributes(), argv.data(), environ);
    if (error != 0) {
        return {DecoderExit::Kind::kNotStarted, error};
    }
    const bool ended = WaitForEnd(child, deadline);
    // While the child is unreaped its pid cannot be reused, so the group kill reaches only
    // what the child left behind, or the child itself when it overran.
    kill(-child, SIGKILL);
    const int status = Reap(child);
    // Tested before the signal: a child that overran died of our SIGKILL and would otherwise be
    // reported as kSignalled.
    if (!ended) {
        return {DecoderExit::Kind::kTimedOut, 0};
    }
    if (WIFSIGNALED(status)) {
        return {DecoderExit::Kind::kSignalled, WTERMSIG(status)};
    }
    return {DecoderExit::Kind::kExited, WEXITSTATUS(status)};
}
