/*
 * Checks how the command line's mode argument becomes a mode number, by calling the parser
 * directly with argument lists. One parameterised test walks a table of spellings and numbers, and
 * a plain test covers the default.
 */
#include "tools/RenderOptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ModeName {
    const char* given;
    int value;  // the value the menu item posts
};

class RenderOptionsMode : public testing::TestWithParam<ModeName> {};

TEST_P(RenderOptionsMode, NamesTheMenusModes) {
    const ParsedOptions parsed =
        ParseRenderOptions({"--mode", GetParam().given, "in.png", "out.png"});
    // Stops here when parsing failed, because the next line dereferences the options.
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(static_cast<int>(parsed.options->mode), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, RenderOptionsMode,
                         testing::Values(ModeName{"arealinear", 1}, ModeName{"areamap", 2},
                                         ModeName{"nearest", 3}, ModeName{"lowpass", 4},
                                         ModeName{"linear", 5}, ModeName{"nofilter", 6},
                                         ModeName{"pnm", 7}, ModeName{"bilinear", 8},
                                         ModeName{"box", 9}, ModeName{"NoFilter", 6},
                                         ModeName{"BOX", 9}, ModeName{"1", 1}, ModeName{"9", 9}),
                         [](const testing::TestParamInfo<ModeName>& info) {
                             // GoogleTest wants unique names made of letters and digits. Joining
                             // both fields gives "boxIs9" and "BOXIs9", which differ in case, and
                             // "9Is9" for the number.
                             return std::string(info.param.given) + "Is" +
                                    std::to_string(info.param.value);
                         });

TEST(RenderOptions, WithoutAModeRendersInAreaLinear) {
    const ParsedOptions parsed = ParseRenderOptions({"in.png", "out.png"});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(static_cast<int>(parsed.options->mode), 1);
}

}  // namespace
