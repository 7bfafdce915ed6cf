/*
 * Checks that a decode request survives being turned into a message and back, and that damaged
 * messages give no request. One test sends a filled request through ToMessage and FromMessage and
 * compares field by field. The other builds messages by hand as zero-terminated text fields, first
 * proves that the undamaged one is accepted, then spoils it one way per row.
 */
#include "loading/DecodeRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(DecodeRequest, MessageCarriesEveryFieldAndAnyPath) {
    DecodeRequest request;
    request.flags = 7;
    // The byte counts and the offset are too large for a signed 32-bit integer, so a field
    // narrowed on the way would come back changed.
    request.page = 3;
    request.budget = {.maxPixelBytes = 123456789012, .maxPixels = 42};
    request.addressSpaceBytes = 3221225472;
    request.processorSeconds = 30;
    request.offset = 5000000000;
    // Paths end in a zero byte, so a newline, a leading dash or no characters at all must come
    // through unchanged.
    for (const std::string& path : {"plain.png"s, "-starts-like-an-option"s, "new\nline ü"s, ""s}) {
        request.path = path;
        const std::optional<DecodeRequest> back = DecodeRequest::FromMessage(request.ToMessage());
        ASSERT_TRUE(back) << path;
        EXPECT_EQ(back->path, path);
        EXPECT_EQ(back->flags, 7);
        EXPECT_EQ(back->page, 3u);
        EXPECT_EQ(back->budget.maxPixelBytes, 123456789012u);
        EXPECT_EQ(back->budget.maxPixels, 42u);
        EXPECT_EQ(back->addressSpaceBytes, 3221225472u);
        EXPECT_EQ(back->processorSeconds, 30u);
        EXPECT_EQ(back->offset, 5000000000u);
    }
}

// Each field followed by its zero byte; the last one without it when `ended` is false.
std::string Message(const std::vector<std::string>& fields, bool ended = true) {
    std::string message;
    for (const std::string& field : fields) {
        // Adding the character appends a real zero byte; the string literal "\0" would append
        // nothing.
        message += field + '\0';
    }
    if (!ended && !message.empty()) {
        message.pop_back();
    }
    return message;
}

TEST(DecodeRequest, MalformedMessagesAreRefused) {
    // Eight fields in message order, the path last. If this one were refused, the refusals below
    // would prove nothing.
    const std::vector<std::string> good = {"0", "0", "1024", "100", "4096", "30", "0", "a.png"};
    ASSERT_TRUE(DecodeRequest::FromMessage(Message(good)));
    struct Row {
        const char* name;
        std::string message;
    };
    // Rows differ from the good message in one respect, so a failure points to one check. The
    // number of twenty nines is about 10^20, above the 64-bit maximum of about 1.8 x 10^19.
    const Row rows[] = {
        {"Empty", ""},
        {"LastFieldUnended", Message(good, false)},
        {"NoPath", Message({"0", "0", "1024", "100", "4096", "30", "0"})},
        {"FieldTooMany", Message({"0", "0", "1024", "100", "4096", "30", "0", "a.png", "more"})},
        {"FlagsNotANumber", Message({"x", "0", "1024", "100", "4096", "30", "0", "a.png"})},
        {"NegativeBudget", Message({"0", "0", "-1", "100", "4096", "30", "0", "a.png"})},
        {"EmptyNumber", Message({"0", "0", "1024", "", "4096", "30", "0", "a.png"})},
        {"BeyondSixtyFourBits",
         Message({"0", "0", "1024", "100", "99999999999999999999", "30", "0", "a.png"})},
        {"NegativePage", Message({"0", "-1", "1024", "100", "4096", "30", "0", "a.png"})},
        {"NegativeOffset", Message({"0", "0", "1024", "100", "4096", "30", "-5", "a.png"})},
        {"TrailingSpace", Message({"0 ", "0", "1024", "100", "4096", "30", "0", "a.png"})},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(DecodeRequest::FromMessage(row.message)) << row.name;
    }
}

}  // namespace
