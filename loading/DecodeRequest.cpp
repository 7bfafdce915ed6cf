/*
 * Packs a decode request into one string of zero-terminated fields and unpacks it again. ToMessage
 * and FromMessage share no table of fields, so their order and kFieldCount must be changed
 * together.
 */
#include "loading/DecodeRequest.h"

#include <charconv>
#include <string_view>

namespace {

constexpr int kFieldCount = 8;

// The whole text must be the number: "12" parses, while "12x", an empty field or a value too big
// for the type fails.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && stop == end && !text.empty();
}

}  // namespace

std::string DecodeRequest::ToMessage() const {
    std::string message;
    for (const std::string& field :
         {std::to_string(flags), std::to_string(page), std::to_string(budget.maxPixelBytes),
          std::to_string(budget.maxPixels), std::to_string(addressSpaceBytes),
          std::to_string(processorSeconds), std::to_string(offset), path}) {
        message += field;
        message += '\0';
    }
    return message;
}

std::optional<DecodeRequest> DecodeRequest::FromMessage(std::string_view message) {
    std::string_view fields[kFieldCount];
    for (std::string_view& field : fields) {
        const std::size_t end = message.find('\0');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        field = message.substr(0, end);
        message.remove_prefix(end + 1);
    }
    DecodeRequest request;
    // Anything left after the eighth field fails the request, as a path with a zero byte inside
    // would cause.
    if (!message.empty() || !ParseNumber(fields[0], request.flags) ||
        !ParseNumber(fields[1], request.page) ||
        !ParseNumber(fields[2], request.budget.maxPixelBytes) ||
        !ParseNumber(fields[3], request.budget.maxPixels) ||
        !ParseNumber(fields[4], request.addressSpaceBytes) ||
        !ParseNumber(fields[5], request.processorSeconds) ||
        !ParseNumber(fields[6], request.offset)) {
        return std::nullopt;
    }
    request.path = fields[7];
    return request;
}
