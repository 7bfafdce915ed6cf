// Real malformed and hostile pictures that nobody on this project wrote: the test images of
// gdk-pixbuf, which scripts/test unpacks into the build folder.
#include "LoaderFixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <set>

namespace {

// Each of these is walked with all its subfolders. A folder absent from an unpacked corpus ends
// the test with an exception, because the iterator is built without an error code.
const char* const kCorpusFolders[] = {"fail", "randomly-modified", "reftests"};

// Files that crash, exhaust or corrupt FreeImage inside the process that loads them.
const std::set<std::string> kMustBeRefused = {
    "fail/CVE-2017-2862.jpg",
    "fail/overflow.tga",
    "reftests/rle-too-many-pixels.tga",
    "reftests/rle-too-many-pixels-2.tga",
};

constexpr DecodeDeadlines kCorpusDeadlines{std::chrono::milliseconds(20'000),
                                           std::chrono::seconds(10)};
// The deadline plus the time to stop the decoder and read what it left.
constexpr auto kLongestLoad = std::chrono::milliseconds(25'000);

class Corpus : public LoaderFixture {};

TEST_F(Corpus, EveryFileEndsWithinItsDeadlineAndTheDangerousOnesAreRefused) {
    const std::filesystem::path root = KORVEL_CORPUS;
    if (!std::filesystem::is_directory(root)) {
        GTEST_SKIP() << "the gdk-pixbuf-tests corpus is not unpacked at " << root
                     << " (scripts/test downloads it; it could not be downloaded)";
    }
    // Set before the first load. The first limit is 20 s, so kLongestLoad leaves 5 s over it.
    SetDecodeDeadlines(kCorpusDeadlines);
    std::set<std::string> refused;
    std::size_t files = 0;
    const auto started = std::chrono::steady_clock::now();
    // Pairs compare by their first member, so std::max keeps the highest figure together with the
    // file it belongs to. The name decides only between equal figures.
    std::pair<std::chrono::milliseconds, std::string> slowest;
    std::pair<std::uint64_t, std::string> largest;
    for (const char* folder : kCorpusFolders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            // The name keeps its folder, as in "fail/overflow.tga", because the entries of
            // kMustBeRefused are written that way.
            const std::string name = std::filesystem::relative(entry.path(), root).string();
            const auto start = std::chrono::steady_clock::now();
            PictureDecode decode(entry.path().string(), 0);
            decode.Wait();
            LoadResult result = decode.Finish();
            result.Report();
            EXPECT_LT(std::chrono::steady_clock::now() - start, kLongestLoad) << name;
            slowest = std::max(slowest, {result.usage.wallTime, name});
            largest = std::max(largest, {result.usage.peakMemoryBytes, name});
            // A null picture counts as refused, whatever the reason, so a file stopped at its
            // deadline is in the set too.
            if (!result.picture) {
                refused.insert(name);
            }
            ++files;
        }
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    std::printf("%zu files in %lld ms; slowest %lld ms (%s); decoder peak %llu MB (%s)\n", files,
                static_cast<long long>(took.count()), static_cast<long long>(slowest.first.count()),
                slowest.second.c_str(), static_cast<unsigned long long>(largest.first / 1'000'000),
                largest.second.c_str());
    // Without a minimum, an almost empty corpus would pass with hardly anything tried.
    EXPECT_GT(files, 50u);
    for (const std::string& name : kMustBeRefused) {
        // The set holds only files the loop reached, so a listed file that is absent from the
        // corpus fails here as well.
        EXPECT_TRUE(refused.count(name)) << name << " was loaded";
    }
}

}  // namespace
