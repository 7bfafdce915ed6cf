// The JPEG read once and rebuilt in bands against FreeImage's own accurate load of the same
// file, byte for byte, on every instruction set; and the files it must leave to FreeImage.
#include "LoaderFixture.h"
#include "loading/decoder/JpegBandLoad.h"
#include "loading/decoder/LoadFlags.h"
#include "support/InstructionSets.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Noise gives every coefficient work to do; a gradient gives the smooth chroma that upsampling
// shows; the mix of both shows blocks whose neighbours differ.
enum class Content { kNoise, kGradient, kBoth };

BitmapHandle MakeContent(unsigned width, unsigned height, Content content, std::uint32_t seed) {
    BitmapHandle picture = MakeRandomPicture(width, height, 24, seed);
    if (content == Content::kNoise) {
        return picture;
    }
    for (unsigned y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(picture.get(), static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x) {
            const bool noisy = content == Content::kBoth && (x / 8 + y / 8) % 3 == 0;
            if (!noisy) {
                row[3 * x + 0] = static_cast<BYTE>(x * 255 / std::max(width - 1, 1u));
                row[3 * x + 1] = static_cast<BYTE>(y * 255 / std::max(height - 1, 1u));
                row[3 * x + 2] = static_cast<BYTE>((x + y) * 127 / std::max(width + height, 1u));
            }
        }
    }
    return picture;
}

struct Allocations {
    int given = 0;
    int released = 0;
};
Allocations allocations;

void* Allocate(std::size_t bytes) {
    ++allocations.given;
    return std::calloc(bytes, 1);
}

void Release(void* pixels) {
    ++allocations.released;
    std::free(pixels);
}

struct FreePixels {
    void operator()(BYTE* pixels) const { std::free(pixels); }
};

// The picture's pixels are the block the load was given, which the bitmap does not own: they go
// after it.
struct Loaded {
    BitmapHandle header;
    std::unique_ptr<BYTE, FreePixels> pixels;
    BitmapHandle picture;
};

// A load of the file whose header-only load is `header`, its pixels from Allocate, without a
// store.
JpegBandLoad LoadOf(FIBITMAP* header, unsigned threads,
                    std::uint64_t memory = std::uint64_t{1} << 32) {
    JpegBandLoad load;
    load.header = header;
    load.threads = threads;
    load.memoryBytes = memory;
    load.allocatePixels = Allocate;
    load.releasePixels = Release;
    return load;
}

// Rows either written into the pixels or handed to a store, as the decoder does.
Loaded LoadInBands(const std::string& path, unsigned threads,
                   std::uint64_t memory = std::uint64_t{1} << 32, bool stored = false) {
    Loaded loaded;
    loaded.header.reset(
        FreeImage_Load(FIF_JPEG, path.c_str(), DecodeFlags(FIF_JPEG, 0) | FIF_LOAD_NOPIXELS));
    JpegBandLoad load = LoadOf(loaded.header.get(), threads, memory);
    if (stored) {
        load.storeRows = [](BYTE* pixels, std::size_t offset, const BYTE* rows, std::size_t bytes) {
            std::memcpy(pixels + offset, rows, bytes);
            return true;
        };
    }
    loaded.picture.reset(LoadJpegInBands(path.c_str(), load));
    if (loaded.picture) {
        loaded.pixels.reset(FreeImage_GetBits(loaded.picture.get()));
    }
    return loaded;
}

// The first rows that differ, both ways, as hex bytes.
std::string FirstDifference(FIBITMAP* expected, FIBITMAP* actual) {
    const unsigned bytes = FreeImage_GetLine(expected);
    for (unsigned y = 0; y < FreeImage_GetHeight(expected); ++y) {
        const BYTE* want = FreeImage_GetScanLine(expected, static_cast<int>(y));
        const BYTE* got = FreeImage_GetScanLine(actual, static_cast<int>(y));
        if (std::memcmp(want, got, bytes) == 0) {
            continue;
        }
        std::ostringstream text;
        const unsigned from =
            static_cast<unsigned>(std::mismatch(want, want + bytes, got).first - want) / 4 * 4;
        text << "row " << y << " (bottom-up) from byte " << from << "\nFreeImage:";
        for (unsigned i = from; i < std::min(bytes, from + 24); ++i) {
            text << ' ' << std::hex << int{want[i]};
        }
        text << "\nbands:    ";
        for (unsigned i = from; i < std::min(bytes, from + 24); ++i) {
            text << ' ' << std::hex << int{got[i]};
        }
        return text.str();
    }
    return {};
}

struct SameRow {
    const char* name;
    unsigned width;
    unsigned height;
    int saveFlags;
    Content content;
    bool grey;
    unsigned threads;
};

constexpr int kSuperb = JPEG_QUALITYSUPERB;

// Sizes that end within a block and within a pair of blocks, so the edges of both the picture
// and the halved chroma are crossed; bands of one block row, and one band for the whole.
const SameRow kSameRows[] = {
    {"4:2:0 noise", 67, 45, kSuperb | JPEG_SUBSAMPLING_420, Content::kNoise, false, 3},
    {"4:2:0 gradient", 130, 97, JPEG_QUALITYNORMAL | JPEG_SUBSAMPLING_420, Content::kGradient,
     false, 4},
    {"4:2:0 one band", 33, 17, kSuperb | JPEG_SUBSAMPLING_420, Content::kBoth, false, 1},
    // Stored, as every odd row is: one band writes through the store, several into the block.
    {"4:2:2 one band", 50, 20, kSuperb | JPEG_SUBSAMPLING_422, Content::kNoise, false, 1},
    {"4:2:0 a band a block row", 48, 80, kSuperb | JPEG_SUBSAMPLING_420, Content::kBoth, false, 16},
    {"4:2:0 narrowest smooth chroma", 5, 9, kSuperb | JPEG_SUBSAMPLING_420, Content::kBoth, false,
     2},
    {"4:2:2", 71, 38, kSuperb | JPEG_SUBSAMPLING_422, Content::kBoth, false, 3},
    {"4:4:4", 41, 29, kSuperb | JPEG_SUBSAMPLING_444, Content::kBoth, false, 2},
    {"low quality", 90, 70, JPEG_QUALITYBAD | JPEG_SUBSAMPLING_420, Content::kBoth, false, 3},
    {"progressive", 75, 61, kSuperb | JPEG_PROGRESSIVE | JPEG_SUBSAMPLING_420, Content::kBoth,
     false, 4},
    {"one pixel", 1, 1, kSuperb | JPEG_SUBSAMPLING_444, Content::kNoise, false, 4},
    // Taller than the rows of coefficients held while a file of one scan is decoded.
    {"4:2:0 tall", 40, 700, kSuperb | JPEG_SUBSAMPLING_420, Content::kBoth, false, 4},
    {"4:2:2 tall", 30, 500, kSuperb | JPEG_SUBSAMPLING_422, Content::kBoth, false, 4},
    {"grey tall", 24, 900, kSuperb, Content::kBoth, true, 4},
    {"grey", 53, 37, kSuperb, Content::kBoth, true, 3},
    {"grey progressive", 40, 24, kSuperb | JPEG_PROGRESSIVE, Content::kGradient, true, 2},
    // A file several times the size of the pieces the decoder reads it in.
    {"4:2:0 noise of many reads", 800, 600, kSuperb | JPEG_SUBSAMPLING_420, Content::kNoise, false,
     4},
};

class JpegBandLoadTest : public LoaderFixture {
  protected:
    std::string Saved(FIBITMAP* picture, int flags, const std::string& name) {
        const std::string path = PathOf(name);
        EXPECT_TRUE(FreeImage_Save(FIF_JPEG, picture, path.c_str(), flags)) << name;
        return path;
    }
};

TEST_F(JpegBandLoadTest, RebuildsThePictureFreeImageLoads) {
    std::uint32_t seed = 1;
    for (const SameRow& row : kSameRows) {
        SCOPED_TRACE(row.name);
        BitmapHandle made = MakeContent(row.width, row.height, row.content, seed++);
        if (row.grey) {
            made.reset(FreeImage_ConvertToGreyscale(made.get()));
        }
        const std::string path = Saved(made.get(), row.saveFlags, "same.jpg");
        const BitmapHandle expected(
            FreeImage_Load(FIF_JPEG, path.c_str(), DecodeFlags(FIF_JPEG, 0)));
        ASSERT_TRUE(expected);
        const bool stored = (&row - kSameRows) % 2 == 1;
        OnEveryInstructionSet([&] {
            const Loaded loaded = LoadInBands(path, row.threads, std::uint64_t{1} << 32, stored);
            ASSERT_TRUE(loaded.picture) << "declined";
            FIBITMAP* got = loaded.picture.get();
            ASSERT_EQ(FreeImage_GetWidth(got), FreeImage_GetWidth(expected.get()));
            ASSERT_EQ(FreeImage_GetHeight(got), FreeImage_GetHeight(expected.get()));
            ASSERT_EQ(FreeImage_GetBPP(got), FreeImage_GetBPP(expected.get()));
            EXPECT_EQ(FreeImage_GetPitch(got), FreeImage_GetPitch(expected.get()));
            EXPECT_EQ(FreeImage_GetColorType(got), FreeImage_GetColorType(expected.get()));
            EXPECT_EQ(FreeImage_GetDotsPerMeterX(got), FreeImage_GetDotsPerMeterX(expected.get()));
            EXPECT_EQ(FirstDifference(expected.get(), got), "");
        });
    }
}

// The profile and the camera's data come with the picture, as FreeImage's load gives them.
TEST_F(JpegBandLoadTest, KeepsTheProfileAndTheMetadata) {
    BitmapHandle made = MakeContent(40, 24, Content::kBoth, 7);
    const std::vector<BYTE> profile = {'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'a',
                                       'l', ' ', 'p', 'r', 'o', 'f', 'i', 'l', 'e'};
    FreeImage_CreateICCProfile(made.get(), const_cast<BYTE*>(profile.data()),
                               static_cast<long>(profile.size()));
    FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, made.get(), "Comment", "made in the test");
    const std::string path = Saved(made.get(), kSuperb, "profiled.jpg");
    const Loaded loaded = LoadInBands(path, 2);
    ASSERT_TRUE(loaded.picture);
    const FIICCPROFILE* kept = FreeImage_GetICCProfile(loaded.picture.get());
    ASSERT_EQ(kept->size, profile.size());
    EXPECT_EQ(std::memcmp(kept->data, profile.data(), profile.size()), 0);
    FITAG* comment = nullptr;
    ASSERT_TRUE(FreeImage_GetMetadata(FIMD_COMMENTS, loaded.picture.get(), "Comment", &comment));
    EXPECT_STREQ(static_cast<const char*>(FreeImage_GetTagValue(comment)), "made in the test");
}

std::string Truncated(const std::string& path, double kept) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * kept));
    const std::string cut = path + ".cut.jpg";
    std::ofstream(cut, std::ios::binary) << bytes;
    return cut;
}

// What FreeImage must go on loading: a reconstruction not written here, a file libjpeg warns
// about, coefficients that would not fit. A block given for the pixels is handed back.
TEST_F(JpegBandLoadTest, LeavesToFreeImageWhatItDoesNotRebuild) {
    const BitmapHandle made = MakeContent(64, 48, Content::kBoth, 3);
    const std::string plain = Saved(made.get(), kSuperb | JPEG_SUBSAMPLING_420, "plain.jpg");
    const std::string progressive =
        Saved(made.get(), kSuperb | JPEG_PROGRESSIVE | JPEG_SUBSAMPLING_420, "progressive.jpg");
    struct Row {
        const char* name;
        std::string path;
        std::uint64_t memory;
    };
    const Row rows[] = {
        {"chroma a quarter of the width",
         Saved(made.get(), kSuperb | JPEG_SUBSAMPLING_411, "quarter.jpg"), std::uint64_t{1} << 32},
        {"halved chroma two samples wide",
         Saved(MakeContent(4, 16, Content::kNoise, 4).get(), kSuperb | JPEG_SUBSAMPLING_420,
               "narrow.jpg"),
         std::uint64_t{1} << 32},
        {"cut short", Truncated(plain, 0.6), std::uint64_t{1} << 32},
        {"progressive, cut short", Truncated(progressive, 0.6), std::uint64_t{1} << 32},
        {"cut short after many reads",
         Truncated(Saved(MakeContent(800, 600, Content::kNoise, 3).get(),
                         kSuperb | JPEG_SUBSAMPLING_420, "long.jpg"),
                   0.9),
         std::uint64_t{1} << 32},
        // A file of several scans holds all its coefficients; one of one scan only a few rows.
        {"coefficients past the memory", progressive, 64 * 48 * 3 + 1000},
        {"pixels past the memory", plain, 64 * 48 * 3 - 1},
    };
    for (const Row& row : rows) {
        allocations = {};
        const Loaded loaded = LoadInBands(row.path, 3, row.memory);
        EXPECT_FALSE(loaded.picture) << row.name;
        EXPECT_EQ(allocations.given, allocations.released) << row.name;
    }
    EXPECT_TRUE(LoadInBands(progressive, 3).picture);
    // Rebuilt behind its decode, which the vector steps keep pace with, a file of one scan needs
    // memory for its pixels only.
    if (RunsAvx2()) {
        EXPECT_TRUE(LoadInBands(plain, 3, 64 * 48 * 3).picture);
    }
}

// A store that fails ends the load, and the decode ahead of the rebuild with it, which would
// otherwise wait for rows that nobody reads any more. The picture is wide, so that its first
// batch of rows fails long before the decode ends. On one thread the plain steps rebuild it in
// one band, which stores its rows too.
TEST_F(JpegBandLoadTest, EndsWhenItsRowsCannotBeStored) {
    const std::string path = Saved(MakeContent(2000, 900, Content::kNoise, 8).get(),
                                   kSuperb | JPEG_SUBSAMPLING_420, "wide.jpg");
    const BitmapHandle header(
        FreeImage_Load(FIF_JPEG, path.c_str(), DecodeFlags(FIF_JPEG, 0) | FIF_LOAD_NOPIXELS));
    OnEveryInstructionSet([&] {
        allocations = {};
        JpegBandLoad load = LoadOf(header.get(), 1);
        load.storeRows = [](BYTE*, std::size_t, const BYTE*, std::size_t) { return false; };
        const BitmapHandle picture(LoadJpegInBands(path.c_str(), load));
        EXPECT_FALSE(picture);
        EXPECT_EQ(allocations.given, allocations.released);
    });
}

// Bands rebuilt side by side would wait for one another at a store that takes one write at a
// time, so they write into the block and leave the store alone.
TEST_F(JpegBandLoadTest, BandsSideBySideLeaveTheStoreAlone) {
    const std::string path = Saved(MakeContent(300, 200, Content::kBoth, 5).get(),
                                   kSuperb | JPEG_PROGRESSIVE | JPEG_SUBSAMPLING_420, "many.jpg");
    const BitmapHandle expected(FreeImage_Load(FIF_JPEG, path.c_str(), DecodeFlags(FIF_JPEG, 0)));
    ASSERT_TRUE(expected);
    const BitmapHandle header(
        FreeImage_Load(FIF_JPEG, path.c_str(), DecodeFlags(FIF_JPEG, 0) | FIF_LOAD_NOPIXELS));
    static std::atomic<int> stores;
    stores = 0;
    JpegBandLoad load = LoadOf(header.get(), 4);
    load.storeRows = [](BYTE*, std::size_t, const BYTE*, std::size_t) {
        ++stores;
        return false;
    };
    const BitmapHandle picture(LoadJpegInBands(path.c_str(), load));
    ASSERT_TRUE(picture);
    const std::unique_ptr<BYTE, FreePixels> pixels(FreeImage_GetBits(picture.get()));
    EXPECT_EQ(stores, 0);
    EXPECT_EQ(FirstDifference(expected.get(), picture.get()), "");
}

}  // namespace
