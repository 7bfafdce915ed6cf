// Pictures that claim more than the budget are refused fast and small, whatever their format:
// the decoder reads the size a header claims, holds FreeImage's bitmaps to the budget and its
// allocator to the budget and the codecs' allowance.
#include "LoaderFixture.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <functional>

namespace {

using testing::StartsWith;

void Put(std::vector<BYTE>& bytes, std::uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i) {
        bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
}

// A GIF of 35 bytes whose screen and image are 65535 x 65535.
std::vector<BYTE> ClaimingGif() {
    std::vector<BYTE> bytes = {'G',  'I',  'F',  '8',  '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0,
                               0,    0,    0,    0,    255, 255, 255,  0x2C, 0,    0,    0,    0,
                               0xFF, 0xFF, 0xFF, 0xFF, 0,   2,   2,    0x4C, 0x01, 0,    ';'};
    return bytes;
}

// A JPEG 2000 codestream of one tile: its header, and a little data that is no picture.
std::vector<BYTE> Codestream(std::uint32_t width, std::uint32_t height, std::size_t dataBytes) {
    std::vector<BYTE> bytes = {0xFF, 0x4F, 0xFF, 0x51};
    Put(bytes, 38 + 3 * 3, 2);
    Put(bytes, 0, 2);
    for (std::uint32_t value : {width, height, 0u, 0u, width, height, 0u, 0u}) {
        Put(bytes, value, 4);
    }
    Put(bytes, 3, 2);
    for (int component = 0; component < 3; ++component) {
        bytes.insert(bytes.end(), {0x07, 0x01, 0x01});
    }
    bytes.insert(bytes.end(), {0xFF, 0x52, 0, 12, 0, 0, 0, 1, 0, 5, 4, 4, 0, 1});
    bytes.insert(bytes.end(), {0xFF, 0x5C, 0, 4, 0x40, 0x40});
    bytes.insert(bytes.end(), {0xFF, 0x90, 0, 10, 0, 0});
    Put(bytes, 14 + dataBytes, 4);
    bytes.insert(bytes.end(), {0, 1, 0xFF, 0x93});
    for (std::size_t i = 0; i < dataBytes; ++i) {
        bytes.push_back(static_cast<BYTE>(0x80 ^ ((i * 37) & 0x7F)));
    }
    bytes.insert(bytes.end(), {0xFF, 0xD9});
    return bytes;
}

struct BudgetCase {
    const char* name;
    // The file, or an empty path when the test has none to give.
    std::function<std::string(const std::filesystem::path& folder)> make;
    std::string failure;
};

const std::filesystem::path kGdkPixbufTests = std::filesystem::path(KORVEL_CORPUS).parent_path();

const BudgetCase kBudgetCases[] = {
    // A GIF's block is decoded at its own depth, here the 1 bit of a palette of two.
    {"GifOf35Bytes",
     [](const auto& folder) { return WriteBytes(folder, "claims.gif", ClaimingGif()); },
     "The picture is too large to open: 65535 x 65535 pixels at 1 bits per pixel are 4295 "
     "megapixels and 512 MiB of pixel data; the limit is 256 megapixels and 1024 MiB."},
    {"J2kOf151Bytes",
     [](const auto& folder) {
         return WriteBytes(folder, "claims.j2k", Codestream(65535, 65535, 64));
     },
     "The picture is too large to open: 65535 x 65535 pixels at 24 bits per pixel are 4295 "
     "megapixels and 12288 MiB of pixel data; the limit is 256 megapixels and 1024 MiB."},
    // Within the budget, but no codec could decode it in the memory the decoder is allowed.
    {"J2kWithinTheBudgetButNotTheAllowance",
     [](const auto& folder) {
         return WriteBytes(folder, "fits.j2k", Codestream(12000, 12000, 49));
     },
     "The picture needs more memory to decode than the limit of 1536 MiB."},
    {"ProgressiveJpegLargeJpg",
     [](const auto&) {
         const auto path = kGdkPixbufTests / "large.jpg";
         return std::filesystem::exists(path) ? path.string() : std::string();
     },
     "The picture is too large to open: 22500 x 33300 pixels at 24 bits per pixel are 750 "
     "megapixels and 2144 MiB of pixel data; the limit is 256 megapixels and 1024 MiB."},
    {"ProgressiveJpegIssue205",
     [](const auto&) {
         const auto path = kGdkPixbufTests / "issue205.jpg";
         return std::filesystem::exists(path) ? path.string() : std::string();
     },
     "The picture is too large to open: 64250 x 64250 pixels at 24 bits per pixel are 4129 "
     "megapixels and 11811 MiB of pixel data; the limit is 256 megapixels and 1024 MiB."},
};

// The goal is a refusal in under a second with the decoder under 300 MB. Memory does not
// depend on the machine's load; time does, so its bound has room.
constexpr auto kRefusalTimeBound = std::chrono::seconds(5);
constexpr std::uint64_t kDecoderMemoryBound = 300'000'000;

class DecoderBudget : public LoaderFixture, public testing::WithParamInterface<BudgetCase> {};

TEST_P(DecoderBudget, RefusesFastAndSmallWithTheClaimedSize) {
    const std::string path = GetParam().make(folder);
    if (path.empty()) {
        GTEST_SKIP() << "the gdk-pixbuf-tests corpus is not unpacked beside " << KORVEL_CORPUS;
    }
    PictureDecode decode(path, 0);
    decode.Wait();
    const LoadResult result = decode.Finish();
    std::printf("%s: %lld ms, %lld ms of processor time, decoder peak %llu MB\n", GetParam().name,
                static_cast<long long>(result.usage.wallTime.count()),
                static_cast<long long>(result.usage.processorTime.count()),
                static_cast<unsigned long long>(result.usage.peakMemoryBytes / 1'000'000));
    EXPECT_EQ(result.picture, nullptr);
    EXPECT_EQ(result.failure, GetParam().failure);
    EXPECT_LT(result.usage.wallTime, kRefusalTimeBound);
    EXPECT_LT(result.usage.peakMemoryBytes, kDecoderMemoryBound);
    EXPECT_GT(result.usage.peakMemoryBytes, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, DecoderBudget, testing::ValuesIn(kBudgetCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
