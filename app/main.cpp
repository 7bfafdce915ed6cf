/*
 * Reads the command line first: help, version and bad usage print their text and return without
 * entering AfxWinMain, whose result is otherwise the exit code.
 */
#include "app/CommandLine.h"
#include "app/KorvelApp.h"

#include <cstdio>

// Global, so it is constructed before main runs and exists when AfxWinMain starts.
CKorvelApp theApp;

int main(int argc, char** argv) {
    const ViewerCommandLine commandLine =
        ReadViewerCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (commandLine.action) {
        case ViewerCommandLine::Action::kHelp:
            std::fputs(kViewerUsage, stdout);
            return 0;
        case ViewerCommandLine::Action::kVersion:
            std::printf("korvel %s\n", KORVEL_VERSION);
            return 0;
        case ViewerCommandLine::Action::kBadUsage:
            std::fprintf(stderr, "korvel: %s; 'korvel --help' lists the options\n",
                         commandLine.error.c_str());
            return 2;
        case ViewerCommandLine::Action::kRun:
            break;
    }
    return AfxWinMain(argc, argv);
}
