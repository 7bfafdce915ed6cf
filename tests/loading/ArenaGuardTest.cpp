// The decoder's large blocks sit between inaccessible pages: a run off either end, or a use
// after free, is a fault and so a crash, never a picture. Its small blocks have a guard after
// them: a run past the end aborts the decoder when the block is handed back or checked.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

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
    {"scratch-last", (3 << 20) + 5, 0},
    {"scratch-after", (3 << 20) + 5, SIGSEGV},
    {"scratch-before", (2 << 20) + 100, SIGSEGV},
    {"scratch-freed", 2 << 20, SIGSEGV},
};

// The signal that ended the probe, 0 for a clean exit, 1000 + the status of any other.
int Probe(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KORVEL_ARENA_PROBE);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, KORVEL_ARENA_PROBE, nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        return WTERMSIG(status);
    }
    return WEXITSTATUS(status) == 0 ? 0 : 1000 + WEXITSTATUS(status);
}

class ArenaGuards : public testing::TestWithParam<GuardCase> {};

TEST_P(ArenaGuards, FaultOutsideTheBlockOnly) {
    EXPECT_EQ(Probe({GetParam().where, std::to_string(GetParam().size)}), GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(Rows, ArenaGuards, testing::ValuesIn(kGuardCases), [](const auto& info) {
    std::string name = info.param.where;
    std::replace(name.begin(), name.end(), '-', '_');
    return name + std::to_string(info.param.size);
});

struct OverrunCase {
    const char* how;  // how the block goes back: free, realloc, aligned-free, check
    std::size_t size;
    std::size_t past;  // bytes written after its end
    int signal;
};

const OverrunCase kOverrunCases[] = {
    {"free", 40, 0, 0},          {"free", 40, 1, SIGABRT},
    {"free", 0, 1, SIGABRT},     {"free", 1001, 3, SIGABRT},
    {"free", 4096, 8, SIGABRT},  {"realloc", 40, 0, 0},
    {"realloc", 33, 1, SIGABRT}, {"realloc", 500, 5, SIGABRT},
    {"aligned-free", 100, 0, 0}, {"aligned-free", 100, 1, SIGABRT},
    {"check", 64, 0, 0},         {"check", 64, 1, SIGABRT},
    {"check", 70, 6, SIGABRT},
};

class SmallBlockGuards : public testing::TestWithParam<OverrunCase> {};

TEST_P(SmallBlockGuards, AbortOnAnyRunPastTheEnd) {
    const OverrunCase& row = GetParam();
    EXPECT_EQ(Probe({row.how, std::to_string(row.size), std::to_string(row.past)}), row.signal);
}

INSTANTIATE_TEST_SUITE_P(Rows, SmallBlockGuards, testing::ValuesIn(kOverrunCases),
                         [](const auto& info) {
                             std::string name = info.param.how;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + "_" + std::to_string(info.param.size) + "_past_" +
                                    std::to_string(info.param.past);
                         });

// Each names a behaviour of the guarded allocator that the probe puts its calls through.
class GuardedAllocator : public testing::TestWithParam<const char*> {};

TEST_P(GuardedAllocator, Holds) {
    EXPECT_EQ(Probe({GetParam(), "0"}), 0);
}

INSTANTIATE_TEST_SUITE_P(Behaviours, GuardedAllocator,
                         testing::Values("early", "resized", "aligned", "cleared", "scratch",
                                         "released"));

}  // namespace
