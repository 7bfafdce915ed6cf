/*
 * Turns the command line into a checked set of options, and builds the help text.
 * ParseRenderOptions walks the arguments once, storing values and collecting the positional ones,
 * and then checks the rules that involve several options, so their order on the command line does
 * not matter. The small parsers report success as a bool and leave the message to it. The result
 * holds options only when every check has passed; otherwise it carries help, version or an error
 * text.
 */
#include "tools/RenderOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

namespace {

constexpr const char* kUsageHead =
    "usage: korvel-render [options] PICTURE OUTPUT\n"
    "  --view WxH        client size of the view (default 1280x900)\n"
    "  --scrollbar N     scroll bar thickness in pixels (default 17)\n"
    "  --mode NAME       rescale mode, by name (case-insensitive) or by its value 1..9:\n";
constexpr const char* kUsageTail =
    "  --zoom K          K wheel steps after the first frame: K > 0 zooms out, K < 0 zooms in\n"
    "  --fit             a Fit image after the steps\n"
    "  --scroll X,Y      after the last frame, scroll the view to X,Y and repaint what the\n"
    "                    scroll exposes, through the region render; may be given several\n"
    "                    times, each scroll starting where the last one left the view\n"
    "  --redraw          after the scrolls, repaint the whole client area through the region\n"
    "                    render\n"
    "  --repeat N        render the last frame N more times; print the median and the fastest\n"
    "                    render time in ms\n"
    "  --size N          instead of a view, the picture fitted into N x N at its own aspect\n"
    "                    ratio, never enlarged, with nothing around it\n"
    "  --thumbnail URI   with --size: write OUTPUT as a PNG thumbnail file of the picture at\n"
    "                    URI (Thumb::URI, Thumb::MTime), whatever OUTPUT's name\n"
    "  --help, --version this text; the version\n"
    "OUTPUT              .png or .bmp: the view's visible client area, or the thumbnail\n";

// The usage's lines stay within this many columns.
constexpr std::size_t kUsageWidth = 94;
// Brings the mode names under the column where the other options have their descriptions.
constexpr std::string_view kUsageIndent = "                    ";

// The options that take the next argument as their value. A new one needs an entry here and a
// branch in ParseRenderOptions: without the entry it is unknown, without the branch every value is
// refused.
constexpr std::array<std::string_view, 8> kValueOptions = {
    "--view", "--scrollbar", "--mode", "--zoom", "--scroll", "--repeat", "--size", "--thumbnail"};

// Generous bounds that keep every later sum and product far inside an int.
constexpr int kMaxViewSide = 32767;
constexpr int kMaxScrollBar = 1000;
constexpr int kMaxZoomSteps = 10000;
constexpr int kMaxRepeat = 100000;

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes beyond ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Accepts a decimal number from low to high, both included, and leaves value alone on failure.
bool ParseInt(std::string_view text, int low, int high, int& value) {
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text has to be used up, so "12x" fails. Empty text, a leading space, a plus sign
    // and a number too large for an int fail as well.
    if (error != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParsePair(std::string_view text, char separator, int low, int high, int& first, int& second) {
    // Splits at the first separator, so "1280x900" gives 1280 and 900, while "1280x" fails on the
    // empty second half. The first number may already be stored when the second fails.
    const auto at = text.find(separator);
    return at != std::string_view::npos && ParseInt(text.substr(0, at), low, high, first) &&
           ParseInt(text.substr(at + 1), low, high, second);
}

bool ParseMode(std::string_view text, RescaleMode& mode) {
    const std::string lower = Lower(text);
    for (const RescaleModeEntry& entry : RescaleModes()) {
        // Only the typed text is lowered, so the names in the table have to be lower-case to
        // match.
        if (lower == entry.name) {
            mode = entry.mode;
            return true;
        }
    }
    int value = 0;
    // Not a name, so it has to be a number. The cast relies on the modes' values running from 1 to
    // the size of the table.
    if (!ParseInt(text, 1, static_cast<int>(RescaleModes().size()), value)) {
        return false;
    }
    mode = static_cast<RescaleMode>(value);
    return true;
}

// The mode names in menu order, wrapped below the option.
std::string ModeNames() {
    std::string text;
    std::string line;
    for (const RescaleModeEntry& entry : RescaleModes()) {
        std::string word = entry.name;
        if (entry.mode == kFirstRescaleMode) {
            word += " (default)";
        }
        // Compares addresses to find the last entry, which works as long as RescaleModes() gives
        // the same table at each call.
        if (&entry != &RescaleModes().back()) {
            word += ",";
        }
        // The 1 is the space before the word. With an indent of 20 and a line of 60, a word of 13
        // makes 94 and stays, while one of 14 makes 95 and wraps. An empty line never wraps, so an
        // overlong word gets a line to itself.
        if (!line.empty() && kUsageIndent.size() + line.size() + 1 + word.size() > kUsageWidth) {
            text += std::string(kUsageIndent) + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The loop writes a line only when it wraps, so the last one is still to be added.
    return text + std::string(kUsageIndent) + line + "\n";
}

bool EndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

const char* const kRenderHint =
    "usage: korvel-render [options] PICTURE OUTPUT; 'korvel-render --help' lists the options\n";

std::string RenderUsage() {
    // The head ends with the --mode line, so the names have to follow it directly.
    return kUsageHead + ModeNames() + kUsageTail;
}

ParsedOptions ParseRenderOptions(const std::vector<std::string>& arguments) {
    ParsedOptions result;
    RenderOptions options;
    std::vector<std::string> positional;
    // The options that shape the view, which a thumbnail has none of.
    std::vector<std::string> viewOptions;
    // Sets the error and returns a copy of the result whose options are still empty; whatever was
    // parsed so far is dropped.
    auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Help and version end the parsing at once: nothing after them is looked at, but an error
        // before them has already been returned.
        if (argument == "--help" || argument == "-h") {
            result.help = true;
            return result;
        }
        if (argument == "--version") {
            result.version = true;
            return result;
        }
        if (argument == "--fit") {
            options.fit = true;
            viewOptions.push_back(argument);
            continue;
        }
        if (argument == "--redraw") {
            options.redraw = true;
            viewOptions.push_back(argument);
            continue;
        }
        // Only two dashes mark an option, so a name such as "-a.png" counts as positional.
        if (argument.rfind("--", 0) != 0) {
            positional.push_back(argument);
            continue;
        }
        if (std::find(kValueOptions.begin(), kValueOptions.end(), argument) ==
            kValueOptions.end()) {
            return fail("unknown option " + argument);
        }
        if (i + 1 >= arguments.size()) {
            return fail(argument + " needs a value");
        }
        // The next argument is taken as it stands, even with leading dashes. That lets "--zoom -3"
        // work, and makes "--view --fit" a bad value rather than two options.
        const std::string& value = arguments[++i];
        bool valid = false;
        if (argument == "--view") {
            valid = ParsePair(value, 'x', 1, kMaxViewSide, options.viewWidth, options.viewHeight);
        } else if (argument == "--scrollbar") {
            valid = ParseInt(value, 0, kMaxScrollBar, options.scrollBar);
        } else if (argument == "--mode") {
            valid = ParseMode(value, options.mode);
        } else if (argument == "--zoom") {
            valid = ParseInt(value, -kMaxZoomSteps, kMaxZoomSteps, options.zoomSteps);
        } else if (argument == "--scroll") {
            int x = 0, y = 0;
            // Half the int range leaves room for adding a client size to the position later.
            valid = ParsePair(value, ',', 0, INT32_MAX / 2, x, y);
            // Scrolls add up in the order given, while for the other value options the last one
            // wins. A bad pair is stored too, but the failure below discards it with the rest.
            options.scrolls.emplace_back(x, y);
        } else if (argument == "--repeat") {
            valid = ParseInt(value, 1, kMaxRepeat, options.repeat);
        } else if (argument == "--size") {
            valid = ParseInt(value, 1, kMaxViewSide, options.thumbnailSize);
        } else if (argument == "--thumbnail") {
            // An empty URI is refused because an empty string stands for the option not being
            // given.
            valid = !value.empty();
            options.thumbnailUri = value;
        }
        if (!valid) {
            return fail("bad value for " + argument + ": " + value);
        }
        // These three also apply to a thumbnail; any other option is remembered as belonging to
        // the view.
        if (argument != "--mode" && argument != "--size" && argument != "--thumbnail") {
            viewOptions.push_back(argument);
        }
    }
    // The message names the first view option that was given.
    if (options.thumbnailSize > 0 && !viewOptions.empty()) {
        return fail("--size makes its own view: it takes no " + viewOptions.front());
    }
    // A size of 0 means that --size was not given, since its parser accepts nothing below 1.
    if (!options.thumbnailUri.empty() && options.thumbnailSize == 0) {
        return fail("--thumbnail needs --size");
    }
    if (positional.size() != 2) {
        return fail("expected PICTURE and OUTPUT");
    }
    options.picture = positional[0];
    options.output = positional[1];
    // Used only to compare the ending, so "OUT.PNG" is accepted and the file keeps its spelling.
    const std::string lowerOutput = Lower(options.output);
    // Thumbnailers hand over a temporary name that need not end in .png.
    if (!options.thumbnailUri.empty()) {
        options.outputIsPng = true;
    } else if (EndsWith(lowerOutput, ".png")) {
        options.outputIsPng = true;
    } else if (EndsWith(lowerOutput, ".bmp")) {
        options.outputIsPng = false;
    } else {
        return fail("OUTPUT must end in .png or .bmp: " + options.output);
    }
    // The only place where the options are set, so their presence tells the caller that the
    // command line is complete.
    result.options = options;
    return result;
}
