/*
 * Runs argument lists through ParseCommandLineArguments and compares the files found, in order,
 * with the expected ones. The parser stores the file to open apart from the others, so the test
 * joins both into one list before comparing.
 */
#include "platform/ui/CommandLineInfo.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Depends on the current directory, which must be the same when the cases are built and when the
// parser runs.
std::string Absolute(const std::string& relative) {
    return QDir::current().absoluteFilePath(QString::fromStdString(relative)).toStdString();
}

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> files;  // the first is the one opened
};

class CommandLines : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLines, NameTheFilesInOrder) {
    CCommandLineInfo info;
    ParseCommandLineArguments(GetParam().arguments, info);
    std::vector<std::string> files;
    // The file name counts only if the command is FileOpen; with no files the list stays empty.
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen) {
        files.push_back(info.m_strFileName);
    }
    files.insert(files.end(), info.m_otherFileNames.begin(), info.m_otherFileNames.end());
    EXPECT_EQ(files, GetParam().files);
}

// In the last case the first "--" ends the options and is dropped. After it "-odd.png" and even a
// second "--" are file names, made absolute like other relative ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLines,
    testing::Values(
        CommandLineCase{"None", {}, {}}, CommandLineCase{"OnlyOptions", {"-x", "--y"}, {}},
        CommandLineCase{"One", {"/p/a.png"}, {"/p/a.png"}},
        CommandLineCase{
            "Several", {"/p/c.png", "/p/a.png", "/p/b.png"}, {"/p/c.png", "/p/a.png", "/p/b.png"}},
        CommandLineCase{"RelativeMadeAbsolute",
                        {"a.png", "sub/b.png"},
                        {Absolute("a.png"), Absolute("sub/b.png")}},
        CommandLineCase{
            "FileUris", {"file:///p/a%20b.png", "/p/c.png"}, {"/p/a b.png", "/p/c.png"}},
        CommandLineCase{
            "OptionsPassedOver", {"-x", "/p/a.png", "--y", "/p/b.png"}, {"/p/a.png", "/p/b.png"}},
        CommandLineCase{"DashesAfterTheEndOfOptions",
                        {"/p/a.png", "--", "-odd.png", "--"},
                        {"/p/a.png", Absolute("-odd.png"), Absolute("--")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
