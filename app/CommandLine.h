// The viewer's own reading of its command line, before Qt starts: --help and --version answer
// without a display, and an option that neither the viewer nor Qt knows stops the program
// with a hint instead of being passed over. The pictures themselves are read later, by the
// framework (ParseCommandLineArguments), once Qt has taken its own options.
#pragma once

#include <string>
#include <vector>

struct ViewerCommandLine {
    enum class Action { kRun, kHelp, kVersion, kBadUsage };
    Action action = Action::kRun;
    std::string error;  // for kBadUsage
};

// The arguments after the program's name.
ViewerCommandLine ReadViewerCommandLine(const std::vector<std::string>& arguments);

extern const char* const kViewerUsage;
