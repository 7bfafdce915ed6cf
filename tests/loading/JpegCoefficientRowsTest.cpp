// The ring of coefficient rows against libjpeg's own whole-picture arrays: a reader that lags
// the decode, so that the decoder waits for every slot it reuses, reads every row as libjpeg
// decoded it.
#include "LibjpegCoefficients.h"
#include "loading/decoder/JpegCoefficientRows.h"
#include "support/TestPictures.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Rows = DecodedCoefficients;

struct File {
    explicit File(const std::string& path) : handle(std::fopen(path.c_str(), "rb")) {}
    ~File() {
        if (handle) {
            std::fclose(handle);
        }
    }
    std::FILE* handle;
};

struct Decompression {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    explicit Decompression(std::FILE* file) {
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
    }
    ~Decompression() { jpeg_destroy_decompress(&info); }
};

Rows WholeRows(const std::string& path) {
    const File file(path);
    Decompression decompression(file.handle);
    return RowsOfArrays(decompression.info, jpeg_read_coefficients(&decompression.info));
}

// Read in the order the file's rows of blocks come, each component's rows of one in turn.
Rows RingRows(const std::string& path, unsigned accessesHeld) {
    const File file(path);
    Decompression decompression(file.handle);
    jpeg_decompress_struct& info = decompression.info;
    Rows rows(static_cast<std::size_t>(info.num_components));
    CoefficientRing ring(info, accessesHeld);
    // Slower than the decode: it waits on every slot it takes again.
    std::thread reader([&] { ReadRing(info, ring, rows, std::chrono::microseconds(200)); });
    jpeg_read_coefficients(&info);
    ring.Finish();
    reader.join();
    return rows;
}

struct RingRow {
    const char* name;
    unsigned width;
    unsigned height;
    int flags;
    bool grey;
    unsigned accessesHeld;
};

TEST(CoefficientRing, HandsEveryRowOverAsLibjpegDecodedIt) {
    const RingRow rows[] = {
        {"4:2:0, the fewest slots", 40, 400, JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_420, false, 3},
        {"4:2:2", 33, 300, JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_422, false, 3},
        {"4:4:4, the usual slots", 20, 700, JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444, false,
         CoefficientRing::kAccessesHeld},
        {"grey", 16, 500, JPEG_QUALITYSUPERB, true, 3},
    };
    const std::string path =
        (std::filesystem::temp_directory_path() / "korvel-ring-test.jpg").string();
    std::uint32_t seed = 5;
    for (const RingRow& row : rows) {
        SCOPED_TRACE(row.name);
        BitmapHandle made = MakeRandomPicture(row.width, row.height, 24, seed++);
        if (row.grey) {
            made.reset(FreeImage_ConvertToGreyscale(made.get()));
        }
        ASSERT_TRUE(FreeImage_Save(FIF_JPEG, made.get(), path.c_str(), row.flags));
        const Rows whole = WholeRows(path);
        const Rows ring = RingRows(path, row.accessesHeld);
        ASSERT_EQ(ring.size(), whole.size());
        for (std::size_t c = 0; c < whole.size(); ++c) {
            ASSERT_EQ(ring[c].size(), whole[c].size()) << "component " << c;
            for (std::size_t r = 0; r < whole[c].size(); ++r) {
                ASSERT_EQ(ring[c][r], whole[c][r]) << "component " << c << ", row " << r;
            }
        }
    }
    std::filesystem::remove(path);
}

}  // namespace
