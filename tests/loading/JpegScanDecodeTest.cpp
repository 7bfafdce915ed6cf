// The scan decoded here against libjpeg's decode of the same file, coefficient by coefficient:
// files written by libjpeg in every sampling the band load takes, with restart markers, with
// tables made for the picture and with the standard ones; and the same files damaged at random,
// which the decoder must either decode exactly as libjpeg does without a warning, or refuse.
#include "ScanComparison.h"
#include "support/JpegWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Rows = DecodedCoefficients;

using Written = JpegSettings;

// Noise with a slope: large and small coefficients, long and short runs.
std::string Write(Written file, const std::string& path, std::uint32_t seed,
                  void (*coding)(j_compress_ptr) = nullptr) {
    file.coding = coding;
    std::mt19937 random(seed);
    std::ofstream(path, std::ios::binary)
        << WrittenJpeg(file, [&](JDIMENSION x, JDIMENSION, JDIMENSION) {
               return (x * 160 / file.width + random() % 96) % 256;
           });
    return path;
}

// Each side reads the file from its start.
struct File {
    explicit File(const std::string& path) : handle(std::fopen(path.c_str(), "rb")) {}
    ~File() { std::fclose(handle); }
    std::FILE* handle;
};

bool Libjpeg(const std::string& path, Rows& rows) {
    const File file(path);
    return Libjpeg(file.handle, rows);
}

Scan Own(const std::string& path, Rows& rows) {
    const File file(path);
    return Own(file.handle, rows);
}

struct Case {
    const char* name;
    Written file;
};

// Sizes that end inside an MCU, so its blocks past the picture are decoded too. The highest
// quality gives values of ten bits and the longest codes; the lowest long runs of zeros; a
// restart interval of one MCU counts the markers round more than once.
const Case kCases[] = {
    {"4:2:0", {67, 45, 3, 2, 2, 90, 0, false}},
    {"4:2:2, a restart every MCU", {71, 38, 3, 2, 1, 90, 1, false}},
    {"4:4:4, restarts, own tables", {41, 29, 3, 1, 1, 95, 7, true}},
    {"4:2:0, best quality, own tables", {130, 97, 3, 2, 2, 100, 0, true}},
    {"4:2:0, best quality", {96, 64, 3, 2, 2, 100, 0, false}},
    {"4:2:0, worst quality, restarts", {120, 80, 3, 2, 2, 3, 5, false}},
    {"grey", {53, 37, 1, 1, 1, 92, 0, false}},
    {"grey, restarts, own tables", {64, 40, 1, 1, 1, 100, 3, true}},
    {"one pixel", {1, 1, 3, 2, 2, 90, 0, false}},
    {"tall: rows pass the ring many times", {40, 600, 3, 2, 2, 95, 0, false}},
};

// Each test's files in a folder of its own: the tests may run side by side.
class JpegScanDecodeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("korvel-scan-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::string PathOf(const std::string& name) const { return (m_folder / name).string(); }

  private:
    std::filesystem::path m_folder;
};

TEST_F(JpegScanDecodeTest, DecodesTheCoefficientsLibjpegDecodes) {
    std::uint32_t seed = 11;
    for (const Case& row : kCases) {
        SCOPED_TRACE(row.name);
        const std::string path = Write(row.file, PathOf("case.jpg"), seed++);
        Rows expected;
        ASSERT_TRUE(Libjpeg(path, expected));
        Rows got;
        ASSERT_EQ(Own(path, got), Scan::kDecoded);
        EXPECT_EQ(Difference(expected, got), "");
    }
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every damage that the decoder takes, libjpeg takes without a warning and decodes the same.
// Damage lands after the scan's header, in the coded data, its markers and the end.
TEST_F(JpegScanDecodeTest, DecodesDamagedDataAsLibjpegDoesOrRefusesIt) {
    const Written files[] = {{48, 32, 3, 2, 2, 90, 0, false},
                             {48, 32, 3, 2, 1, 90, 2, true},
                             {40, 24, 1, 1, 1, 95, 1, false}};
    int decoded = 0;
    int refused = 0;
    std::mt19937 random(5);
    for (const Written& file : files) {
        const std::string original = Bytes(Write(file, PathOf("case.jpg"), 3));
        const std::size_t start = original.rfind("\xFF\xDA") + 2;
        for (int trial = 0; trial < 300; ++trial) {
            std::string damaged = original;
            const unsigned changes = 1 + random() % 3;
            for (unsigned i = 0; i < changes; ++i) {
                const std::size_t at = start + random() % (damaged.size() - start);
                switch (random() % 4) {
                    case 0:  // a byte made a marker's
                        damaged[at] = '\xFF';
                        break;
                    case 1:  // a flipped bit
                        damaged[at] = static_cast<char>(damaged[at] ^ (1 << (random() % 8)));
                        break;
                    case 2:  // a byte lost
                        damaged.erase(at, 1);
                        break;
                    default:  // any byte
                        damaged[at] = static_cast<char>(random());
                        break;
                }
            }
            if (trial % 10 == 0) {
                damaged.resize(start + random() % (damaged.size() - start));
            }
            const std::string path = PathOf("damaged.jpg");
            std::ofstream(path, std::ios::binary) << damaged;
            Rows got;
            const Scan scan = Own(path, got);
            if (scan != Scan::kDecoded) {
                refused += scan == Scan::kRefused;
                continue;
            }
            ++decoded;
            Rows expected;
            ASSERT_TRUE(Libjpeg(path, expected)) << "trial " << trial << ": libjpeg warns";
            ASSERT_EQ(Difference(expected, got), "") << "trial " << trial;
        }
    }
    // Both ways are taken: the check above is not empty.
    EXPECT_GT(decoded, 20);
    EXPECT_GT(refused, 20);
}

// 0xFF bytes that only fill: before a stuffed zero, which is one data byte of 0xFF with them,
// and before a restart marker. libjpeg takes both without a warning.
TEST_F(JpegScanDecodeTest, TakesFillBytes) {
    const std::string original =
        Bytes(Write({48, 32, 3, 2, 2, 95, 2, false}, PathOf("case.jpg"), 9));
    const std::size_t start = original.rfind("\xFF\xDA") + 2;
    for (const std::string& needle : {std::string("\xFF\x00", 2), std::string("\xFF\xD1")}) {
        std::string filled = original;
        const std::size_t at = filled.find(needle, start);
        ASSERT_NE(at, std::string::npos);
        filled.insert(at, "\xFF\xFF");
        const std::string path = PathOf("damaged.jpg");
        std::ofstream(path, std::ios::binary) << filled;
        Rows expected;
        ASSERT_TRUE(Libjpeg(path, expected));
        Rows got;
        ASSERT_EQ(Own(path, got), Scan::kDecoded);
        EXPECT_EQ(Difference(expected, got), "");
    }
}

// A scan that libjpeg's own decode must take: several scans, or arithmetic coding.
TEST_F(JpegScanDecodeTest, LeavesOtherScansToLibjpeg) {
    const Written file = {16, 16, 3, 2, 2, 90, 0, false};
    Rows got;
    Write(file, PathOf("case.jpg"), 1, jpeg_simple_progression);
    EXPECT_EQ(Own(PathOf("case.jpg"), got), Scan::kNotTaken) << "progressive";
    Write(file, PathOf("case.jpg"), 1, [](j_compress_ptr info) { info->arith_code = TRUE; });
    EXPECT_EQ(Own(PathOf("case.jpg"), got), Scan::kNotTaken) << "arithmetic";
}

}  // namespace
