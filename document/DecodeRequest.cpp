/*
 * Writes a decode request as command-line arguments and reads it back. Both directions must keep
 * the same order, since the numbers carry no labels, and one malformed number refuses the whole
 * request.
 */
#include "document/DecodeRequest.h"

#include <charconv>
#include <string_view>

namespace {

// The program's own name in argv[0] and the six strings of ToArguments.
constexpr int kArgumentCount = 7;

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // The number must fill the whole text: "12x" stops at the x and is refused, and so is a value
    // too large for its type.
    return error == std::errc{} && stop == end && !text.empty();
}

}  // namespace

std::vector<std::string> DecodeRequest::ToArguments() const {
    return {std::to_string(flags),
            std::to_string(budget.maxPixelBytes),
            std::to_string(budget.maxPixels),
            std::to_string(addressSpaceBytes),
            std::to_string(processorSeconds),
            path};
}

std::optional<DecodeRequest> DecodeRequest::FromArguments(int argc, const char* const* argv) {
    if (argc != kArgumentCount) {
        return std::nullopt;
    }
    DecodeRequest request;
    if (!ParseNumber(argv[1], request.flags) ||
        !ParseNumber(argv[2], request.budget.maxPixelBytes) ||
        !ParseNumber(argv[3], request.budget.maxPixels) ||
        !ParseNumber(argv[4], request.addressSpaceBytes) ||
        !ParseNumber(argv[5], request.processorSeconds)) {
        return std::nullopt;
    }
    request.path = argv[6];
    return request;
}
