// The scan decoded here against libjpeg's decode of the same file, coefficient by coefficient:
// files written by libjpeg in every sampling the band load takes, with restart markers, with
// tables made for the picture and with the standard ones; and the same files damaged at random,
// which the decoder must either decode exactly as libjpeg does without a warning, or refuse.
#include "LibjpegCoefficients.h"
#include "loading/decoder/JpegCoefficientRows.h"
#include "loading/decoder/JpegFileSource.h"
#include "loading/decoder/JpegScanDecode.h"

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

struct Written {
    unsigned width;
    unsigned height;
    int components;  // 1 or 3
    int lumaAcross;  // the luma's sampling factors; chroma has 1 and 1
    int lumaDown;
    int quality;
    unsigned restart;  // MCUs a restart interval, 0 for none
    bool optimized;    // tables made for the picture
};

// Noise with a slope: large and small coefficients, long and short runs.
std::vector<JSAMPLE> Samples(const Written& file, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<JSAMPLE> samples(std::size_t{file.width} * file.height *
                                 static_cast<unsigned>(file.components));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t x = i / static_cast<unsigned>(file.components) % file.width;
        const auto noise = static_cast<int>(random() % 96);
        samples[i] =
            static_cast<JSAMPLE>((x * 160 / file.width + static_cast<unsigned>(noise)) % 256);
    }
    return samples;
}

// `coding` sets what the file's defaults do not: its scans or its coding.
std::string Write(const Written& file, const std::string& path, std::uint32_t seed,
                  void (*coding)(j_compress_ptr) = nullptr) {
    std::vector<JSAMPLE> samples = Samples(file, seed);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = file.width;
    info.image_height = file.height;
    info.input_components = file.components;
    info.in_color_space = file.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, file.quality, TRUE);
    info.comp_info[0].h_samp_factor = file.lumaAcross;
    info.comp_info[0].v_samp_factor = file.lumaDown;
    info.restart_interval = file.restart;
    info.optimize_coding = file.optimized ? TRUE : FALSE;
    if (coding) {
        coding(&info);
    }
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = std::size_t{file.width} * static_cast<unsigned>(file.components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = samples.data() + info.next_scanline * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
    return path;
}

// libjpeg's errors leave by a jump, its warnings only mark the decode.
struct Errors {
    jpeg_error_mgr manager;  // first: libjpeg hands back its address
    std::jmp_buf exit;
    bool warned = false;
};

[[noreturn]] void Leave(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Errors*>(info->err)->exit, 1);
}

void Note(j_common_ptr info, int level) {
    if (level < 0) {
        reinterpret_cast<Errors*>(info->err)->warned = true;
    }
}

void Quiet(j_common_ptr) {}

struct Decompression {
    jpeg_decompress_struct info{};
    Errors errors;
    Decompression() {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = Leave;
        errors.manager.emit_message = Note;
        errors.manager.output_message = Quiet;
        jpeg_create_decompress(&info);
    }
    ~Decompression() { jpeg_destroy_decompress(&info); }
};

struct File {
    explicit File(const std::string& path) : handle(std::fopen(path.c_str(), "rb")) {}
    ~File() { std::fclose(handle); }
    std::FILE* handle;
};

bool ReadHeader(Decompression& decompression) {
    if (setjmp(decompression.errors.exit)) {
        return false;
    }
    jpeg_read_header(&decompression.info, TRUE);
    return true;
}

bool LibjpegRows(Decompression& decompression, Rows& rows) {
    if (setjmp(decompression.errors.exit)) {
        return false;
    }
    rows = RowsOfArrays(decompression.info, jpeg_read_coefficients(&decompression.info));
    return true;
}

// libjpeg's coefficients, when it decodes the file without an error or a warning.
bool Libjpeg(const std::string& path, Rows& rows) {
    const File file(path);
    Decompression decompression;
    jpeg_stdio_src(&decompression.info, file.handle);
    return ReadHeader(decompression) && LibjpegRows(decompression, rows) &&
           !decompression.errors.warned;
}

enum class Scan { kNotTaken, kRefused, kDecoded };

// The coefficients the decoder hands over, read as the band load reads them.
Scan Own(const std::string& path, Rows& rows) {
    const File file(path);
    Decompression decompression;
    jpeg_decompress_struct& info = decompression.info;
    const JpegFileSource source(info, file.handle);
    if (!ReadHeader(decompression)) {
        return Scan::kNotTaken;
    }
    CoefficientRing ring(info);
    JpegScanDecode scan;
    if (!scan.Prepare(info)) {
        return Scan::kNotTaken;
    }
    std::thread reader([&] { ReadRing(info, ring, rows); });
    const bool decoded = scan.Decode(ring) && !decompression.errors.warned;
    if (decoded) {
        ring.Finish();
    } else {
        ring.Abandon();
    }
    reader.join();
    return decoded ? Scan::kDecoded : Scan::kRefused;
}

// The first coefficient that differs, or nothing.
std::string Difference(const Rows& expected, const Rows& actual) {
    if (expected.size() != actual.size()) {
        return "components differ";
    }
    for (std::size_t c = 0; c < expected.size(); ++c) {
        if (expected[c].size() != actual[c].size()) {
            return "component " + std::to_string(c) + ": rows differ";
        }
        for (std::size_t r = 0; r < expected[c].size(); ++r) {
            for (std::size_t i = 0; i < expected[c][r].size(); ++i) {
                if (expected[c][r][i] != actual[c][r][i]) {
                    return "component " + std::to_string(c) + ", block row " + std::to_string(r) +
                           ", block " + std::to_string(i / DCTSIZE2) + ", coefficient " +
                           std::to_string(i % DCTSIZE2) + ": libjpeg " +
                           std::to_string(expected[c][r][i]) + ", here " +
                           std::to_string(actual[c][r][i]);
                }
            }
        }
    }
    return {};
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
