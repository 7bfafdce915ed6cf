// The decoder's large blocks sit between inaccessible pages: a run off either end, or a use
// after free, is a fault and so a crash, never a picture.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

extern char** environ;

namespace {

struct GuardCase {
    const char* where;
    std::size_t size;
    int signal;  // 0: the touch is allowed
};

const GuardCase kGuardCases[] = {
    {"last", 3 << 20, 0},
    {"last", (3 << 20) + 5, 0},
    {"after", 3 << 20, SIGSEGV},
    {"after", (3 << 20) + 5, SIGSEGV},
    {"before", (2 << 20) + 100, SIGSEGV},
    {"freed", 2 << 20, SIGSEGV},
};

int Probe(const GuardCase& row) {
    const std::string size = std::to_string(row.size);
    char* argv[] = {const_cast<char*>(KORVEL_ARENA_PROBE), const_cast<char*>(row.where),
                    const_cast<char*>(size.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, KORVEL_ARENA_PROBE, nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status) == 0 ? 0 : -1;
}

class ArenaGuards : public testing::TestWithParam<GuardCase> {};

TEST_P(ArenaGuards, FaultOutsideTheBlockOnly) {
    EXPECT_EQ(Probe(GetParam()), GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(Rows, ArenaGuards, testing::ValuesIn(kGuardCases), [](const auto& info) {
    return std::string(info.param.where) + std::to_string(info.param.size);
});

}  // namespace
