/*
 * Walks the arguments once, left to right, and stops at the first one that settles the outcome: a
 * help or version request, or an option that can't be accepted. Qt's own options are matched
 * against two name tables and stepped over together with their values. Anything that doesn't look
 * like an option is passed by without judgement. Reaching the end, or a bare --, leaves the action
 * at its default, kRun.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

const char* const kViewerUsage =
    "usage: korvel [options] [PICTURE...]\n"
    "Opens the first PICTURE, a path or a file URI. With more than one, Space and Backspace\n"
    "step through them in their order, instead of through the first one's folder.\n"
    "  --help       this text\n"
    "  --version    the version\n"
    "  --           every argument after it is a picture, even one that starts with '-'\n"
    "Qt's own options (-style NAME, -platform NAME, -reverse, ...) are taken as Qt takes them.\n";

namespace {

// Qt's documented options, which QApplication takes off the command line itself. Either one
// dash or two, as Qt reads them; a value follows as the next argument or after '='.
constexpr std::array<std::string_view, 13> kQtOptionsWithValue = {
    "platform",    "platformpluginpath", "platformtheme",
    "plugin",      "qmljsdebugger",      "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",
    "display",     "geometry",           "style",
    "stylesheet"};
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb",
                                                      "sync"};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

ViewerCommandLine ReadViewerCommandLine(const std::vector<std::string>& arguments) {
    ViewerCommandLine result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--") {
            break;
        }
        if (argument == "--help" || argument == "-h") {
            result.action = ViewerCommandLine::Action::kHelp;
            return result;
        }
        if (argument == "--version") {
            result.action = ViewerCommandLine::Action::kVersion;
            return result;
        }
        // A lone '-' and an empty argument count as pictures; the length test also makes
        // argument[1] below valid to read.
        if (argument.size() < 2 || argument[0] != '-') {
            continue;
        }
        std::string_view name = argument.substr(argument[1] == '-' ? 2 : 1);
        const auto equals = name.find('=');
        const bool hasValue = equals != std::string_view::npos;
        // Without '=' the position is npos and substr keeps the whole name; --style=fusion is cut
        // to style.
        name = name.substr(0, equals);
        if (Contains(kQtOptionsWithValue, name)) {
            if (!hasValue && i + 1 >= arguments.size()) {
                result.action = ViewerCommandLine::Action::kBadUsage;
                result.error = std::string(argument) + " needs a value";
                return result;
            }
            // A separate value is skipped unread, so in "-style --help" the second argument is the
            // style's value, not a call for help.
            i += hasValue ? 0 : 1;
            continue;
        }
        // A flag takes no value: -reverse=1 falls through to the unknown option error.
        if (!hasValue && Contains(kQtFlags, name)) {
            continue;
        }
        result.action = ViewerCommandLine::Action::kBadUsage;
        result.error = "unknown option " + std::string(argument);
        return result;
    }
    return result;
}
