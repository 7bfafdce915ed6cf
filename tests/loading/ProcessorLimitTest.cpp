#include "loading/decoder/ProcessorLimit.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

struct LimitCase {
    const char* name;
    std::uint64_t fileBytes;
    std::uint64_t pixelBytes;
    std::uint64_t ceiling;
    std::uint64_t seconds;
};

class ProcessorLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(ProcessorLimit, FitsTheFileAndThePicture) {
    const LimitCase& c = GetParam();
    EXPECT_EQ(ProcessorSecondsFor(c.fileBytes, c.pixelBytes, c.ceiling), c.seconds);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ProcessorLimit,
    testing::Values(
        // A 35-byte file that claims nothing has the floor, far below the old 30 s.
        LimitCase{"TinyFile", 35, 0, 30, 2},
        // A 12 MB JPEG of 6000 x 4000 x 3 bytes: one second for the file, two for 69 MiB.
        LimitCase{"PhotoJpeg", 12 * kMiB, 72'000'000, 30, 5},
        // A 300-megapixel PNG of 400 MB holding 900 MB of pixels reaches the ceiling.
        LimitCase{"HugePng", 400 * kMiB, 900 * kMiB, 30, 30},
        // The ceiling wins even over the floor when it is set lower.
        LimitCase{"LowCeiling", 0, 0, 1, 1}),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

}  // namespace
