// The viewer's program as a user runs it from a terminal. Without a display: --help and
// --version must answer before Qt would look for one, and a wrong option must stop it there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ViewerRun {
    int status;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ViewerRun RunViewer(const std::vector<std::string>& arguments) {
    QTemporaryDir folder;
    const std::string out = folder.filePath("out").toStdString();
    const std::string err = folder.filePath("err").toStdString();
    // A viewer that did start is stopped all the same.
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 '" +
                          std::string(KORVEL_EXECUTABLE) + "'";
    for (const std::string& argument : arguments) {
        command += " '" + argument + "'";
    }
    command += " >'" + out + "' 2>'" + err + "' </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
}

TEST(ViewerCommandLine, HelpAndVersionAnswerWithoutADisplay) {
    for (const char* help : {"--help", "-h"}) {
        const ViewerRun run = RunViewer({"a.png", help});
        EXPECT_EQ(run.status, 0) << help << run.err;
        EXPECT_EQ(run.out.rfind("usage: korvel ", 0), 0u) << run.out;
    }
    const ViewerRun version = RunViewer({"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "korvel " KORVEL_VERSION "\n");
}

struct WrongCase {
    const char* name;
    std::vector<std::string> arguments;
};

class WrongCommandLines : public testing::TestWithParam<WrongCase> {};

TEST_P(WrongCommandLines, StopWithStatusTwoAndOneLineOfHint) {
    const ViewerRun run = RunViewer(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_NE(run.err.find("korvel --help"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongCommandLines,
    testing::Values(WrongCase{"UnknownLongOption", {"--sharpen", "a.png"}},
                    WrongCase{"UnknownShortOption", {"a.png", "-x"}},
                    WrongCase{"QtOptionWithoutItsValue", {"a.png", "-style"}},
                    WrongCase{"ValueOnAQtFlag", {"--reverse=1"}},
                    // Qt's options pass, and a wrong one after them is still caught.
                    WrongCase{"AfterQtsOptions",
                              {"-style", "fusion", "--platform=offscreen", "-reverse", "--x"}}),
    [](const auto& info) { return std::string(info.param.name); });

// After "--" nothing is an option: a picture may be named "--help".
TEST(ViewerCommandLine, NothingAfterTheEndOfOptionsIsAnOption) {
    // Qt, given a platform that does not exist, then stops the viewer: with neither the
    // status of a wrong option nor help's answer.
    const ViewerRun run =
        RunViewer({"-platform", "no-such-platform", "--", "--bogus", "--help", "--version"});
    EXPECT_NE(run.status, 2);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out.find("usage: korvel"), std::string::npos);
    EXPECT_EQ(run.err.find("unknown option"), std::string::npos) << run.err;
}

}  // namespace
