// The metadata FreeImage reads from a JPEG's own segments, ahead of one pixel, is what its
// header-only load of the whole file gives: every tag of every model, the profile and the
// resolution, for files of one scan and of many.
#include "LoaderFixture.h"
#include "loading/decoder/JpegMetadata.h"
#include "loading/decoder/LoadFlags.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using Tags = std::map<std::string, std::string>;

// Every tag of every model FreeImage keeps, by model and key, as type, count and value bytes.
std::map<int, Tags> MetadataOf(FIBITMAP* picture) {
    std::map<int, Tags> models;
    // The models run from FIMD_COMMENTS, which is 0, so FIMD_NODATA at -1 stays out.
    for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model) {
        FITAG* tag = nullptr;
        FIMETADATA* search =
            FreeImage_FindFirstMetadata(static_cast<FREE_IMAGE_MDMODEL>(model), picture, &tag);
        // A model without tags gives no search handle and gets no entry in the map, which is why
        // the tests can count a model in the result to learn whether the file carried it.
        if (!search) {
            continue;
        }
        // The search has already put the first tag in place, so the body runs before the next one
        // is asked for.
        do {
            const auto* value = static_cast<const char*>(FreeImage_GetTagValue(tag));
            // Type and count go in front of the value, so two tags with equal bytes but another
            // type differ: an ASCII tag of 10 elements starts with "2/10:". The length is passed
            // to the string, so zero bytes inside a binary value are kept, and a null value adds
            // nothing after the colon.
            models[model][FreeImage_GetTagKey(tag)] =
                std::to_string(FreeImage_GetTagType(tag)) + "/" +
                std::to_string(FreeImage_GetTagCount(tag)) + ":" +
                std::string(value, value ? FreeImage_GetTagLength(tag) : 0);
        } while (FreeImage_FindNextMetadata(search, &tag));
        // Only a search that began is closed, since the null case has left the loop body above.
        FreeImage_FindCloseMetadata(search);
    }
    return models;
}

// Attaches `bytes` to the picture as one tag. Count and length are both the number of bytes, which
// holds only for types of one byte an element, as FIDT_BYTE and FIDT_ASCII are.
void SetTag(FIBITMAP* picture, FREE_IMAGE_MDMODEL model, const char* key,
            const std::vector<BYTE>& bytes, FREE_IMAGE_MDTYPE type) {
    FITAG* tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, key);
    FreeImage_SetTagType(tag, type);
    FreeImage_SetTagCount(tag, static_cast<DWORD>(bytes.size()));
    FreeImage_SetTagLength(tag, static_cast<DWORD>(bytes.size()));
    // FreeImage sizes its copy of the value from the type, count and length, so those are set
    // first.
    FreeImage_SetTagValue(tag, bytes.data());
    FreeImage_SetMetadata(model, picture, key, tag);
    // FreeImage_SetMetadata stores a copy of the tag in the picture, so this one is still the
    // function's to free.
    FreeImage_DeleteTag(tag);
}

// "Exif", a little-endian TIFF header and one directory entry: orientation 6.
const std::vector<BYTE> kExif = {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                                 0x12, 0x01, 3,   0,   1, 0, 0,   0,   6,  0, 0, 0, 0, 0, 0, 0};

// What one saved file carries besides its pixels. The defaults mean "nothing", so a row of the
// table spells out its fields only up to the last one it uses.
struct MetadataRow {
    const char* name;
    bool comment = false;
    // 0 leaves the picture without a profile.
    std::size_t profileBytes = 0;
    bool exif = false;
    bool xmp = false;
    // 0 leaves the resolution the picture was allocated with. 300 dots an inch are 300 / 0.0254 =
    // 11811 dots a metre, and 150 are 5906.
    unsigned dotsPerMeter = 0;
};

// A segment's length has 16 bits, so the profile of 150000 bytes takes at least three segments and
// has to be put together again, while the one of 600 fits in one.
const MetadataRow kMetadataRows[] = {
    {"the pixels alone"},
    {"a comment", true},
    {"a small profile", false, 600},
    {"a profile of several segments", false, 150000},
    {"a camera's orientation", false, 0, true},
    {"an editor's packet", false, 0, false, true},
    {"300 dots an inch", false, 0, false, false, 11811},
    {"all of them", true, 3000, true, true, 5906},
};

class JpegMetadataTest : public LoaderFixture {
  protected:
    // Writes a 48 x 32 picture with the row's metadata and returns its path. The name depends on
    // `progressive` alone, so a later call with the same value overwrites the file: load or read
    // it before saving the next.
    std::string Saved(const MetadataRow& row, bool progressive) {
        BitmapHandle picture(FreeImage_Allocate(48, 32, 24));
        for (unsigned y = 0; y < 32; ++y) {
            BYTE* line = FreeImage_GetScanLine(picture.get(), static_cast<int>(y));
            for (unsigned x = 0; x < 3 * 48; ++x) {
                line[x] = static_cast<BYTE>(x * 5 + y * 7);
            }
        }
        if (row.comment) {
            FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, picture.get(), "Comment", "a comment");
        }
        std::vector<BYTE> profile(row.profileBytes);
        for (std::size_t i = 0; i < profile.size(); ++i) {
            // The low byte of i * 7 alone would repeat every 256 bytes; i / 251 shifts it, so byte
            // 256 is 1 where byte 0 is 0. Parts of the profile that are swapped or lost therefore
            // show in the comparison.
            profile[i] = static_cast<BYTE>(i * 7 + i / 251);
        }
        if (!profile.empty()) {
            FreeImage_CreateICCProfile(picture.get(), profile.data(),
                                       static_cast<long>(profile.size()));
        }
        if (row.exif) {
            SetTag(picture.get(), FIMD_EXIF_RAW, "ExifRaw", kExif, FIDT_BYTE);
        }
        if (row.xmp) {
            const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'></x:xmpmeta>";
            SetTag(picture.get(), FIMD_XMP, "XMLPacket",
                   std::vector<BYTE>(packet.begin(), packet.end() + 1), FIDT_ASCII);
        }
        if (row.dotsPerMeter) {
            FreeImage_SetDotsPerMeterX(picture.get(), row.dotsPerMeter);
            FreeImage_SetDotsPerMeterY(picture.get(), row.dotsPerMeter);
        }
        const std::string path = PathOf(progressive ? "progressive.jpg" : "sequential.jpg");
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a string.
        EXPECT_TRUE(FreeImage_Save(FIF_JPEG, picture.get(), path.c_str(),
                                   JPEG_QUALITYSUPERB | (progressive ? JPEG_PROGRESSIVE : 0)));
        return path;
    }
};

// Loads each of the 16 files, eight rows in both scan layouts, once through FreeImage's
// header-only load and once through LoadJpegMetadata, and compares tags, profile and resolution.
TEST_F(JpegMetadataTest, GivesWhatTheHeaderOnlyLoadOfTheFileGives) {
    // Both loads get the same flags, so a difference comes from the way the file is read.
    const int flags = DecodeFlags(FIF_JPEG, 0);
    for (const MetadataRow& row : kMetadataRows) {
        for (const bool progressive : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (progressive ? ", progressive" : ""));
            const std::string path = Saved(row, progressive);
            const BitmapHandle expected(
                FreeImage_Load(FIF_JPEG, path.c_str(), flags | FIF_LOAD_NOPIXELS));
            const BitmapHandle got(LoadJpegMetadata(path.c_str(), flags));
            ASSERT_TRUE(expected);
            ASSERT_TRUE(got);
            const std::map<int, Tags> models = MetadataOf(expected.get());
            // These counts check the expected side against the row. Without them a file saved
            // without its metadata would give two empty maps, which are equal, and the test would
            // pass.
            EXPECT_EQ(models.count(FIMD_COMMENTS), row.comment ? 1u : 0u);
            EXPECT_EQ(models.count(FIMD_EXIF_MAIN), row.exif ? 1u : 0u);
            EXPECT_EQ(models.count(FIMD_XMP), row.xmp ? 1u : 0u);
            EXPECT_EQ(MetadataOf(got.get()), models);
            const FIICCPROFILE* want = FreeImage_GetICCProfile(expected.get());
            const FIICCPROFILE* have = FreeImage_GetICCProfile(got.get());
            // The sizes must agree before the bytes are compared, as each string below is built
            // with its own profile's size.
            ASSERT_EQ(have->size, want->size);
            // Equal sizes could both be short; this holds them to the number of bytes that was
            // saved.
            EXPECT_EQ(have->size, row.profileBytes);
            if (want->size > 0) {
                EXPECT_EQ(std::string(static_cast<const char*>(have->data), have->size),
                          std::string(static_cast<const char*>(want->data), want->size));
            }
            EXPECT_EQ(have->flags, want->flags);
            EXPECT_EQ(FreeImage_GetDotsPerMeterX(got.get()),
                      FreeImage_GetDotsPerMeterX(expected.get()));
            EXPECT_EQ(FreeImage_GetDotsPerMeterY(got.get()),
                      FreeImage_GetDotsPerMeterY(expected.get()));
        }
    }
}

// The scans stay unread: what FreeImage is given is the segments and one pixel.
TEST_F(JpegMetadataTest, CarriesTheSegmentsAndNoScan) {
    const MetadataRow row = {"a comment", true};
    const std::string path = Saved(row, true);
    const std::vector<BYTE> carrier = JpegMetadataCarrier(path.c_str(), std::size_t{1} << 20);
    // An empty carrier is the sign of failure and would also pass the size limit below, so it is
    // ruled out first.
    ASSERT_FALSE(carrier.empty());
    // The limit covers the whole carrier: the short segments, the comment among them, and the one
    // pixel.
    EXPECT_LT(carrier.size(), 400u);
    EXPECT_NE(std::search(carrier.begin(), carrier.end(), std::begin("a comment"),
                          std::end("a comment") - 1),
              carrier.end());
}

std::string BytesOf(const std::string& path);

// FreeImage's header-only load reads a file of several scans to its end, since libjpeg takes
// in every scan when the decompression starts, and a file of one scan up to that scan: a
// comment between the scans of a progressive file counts, one after the only scan does not.
TEST_F(JpegMetadataTest, ReadsAsFarIntoTheFileAsTheHeaderOnlyLoad) {
    const std::string text = "between scans";
    // A comment segment: the marker FF FE, then a length of two bytes, high byte first, that
    // counts itself but not the marker. The text has 13 characters, so the length is 15 and the
    // segment 17 bytes.
    const std::string comment =
        std::string{'\xFF', '\xFE', '\0', static_cast<char>(text.size() + 2)} + text;
    const MetadataRow row = {"the pixels alone"};
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "sequential");
        std::string bytes = BytesOf(Saved(row, progressive));
        // FF DA begins a scan. Inside a scan's data an FF byte is followed by a stuffed 00 or a
        // restart marker, so the search does not stop there.
        const std::size_t first = bytes.find("\xFF\xDA");
        // In the progressive file the comment goes right before the second scan's marker, in the
        // sequential one before the end marker, which is the file's last two bytes.
        const std::size_t later =
            progressive ? bytes.find("\xFF\xDA", first + 2) : bytes.size() - 2;
        ASSERT_NE(first, std::string::npos);
        ASSERT_NE(later, std::string::npos);
        bytes.insert(later, comment);
        const std::string path = PathOf("comments.jpg");
        // The stream is a temporary that is closed at the end of this statement, so the loads
        // below find the whole file on disk.
        std::ofstream(path, std::ios::binary) << bytes;
        const int flags = DecodeFlags(FIF_JPEG, 0);
        const BitmapHandle expected(
            FreeImage_Load(FIF_JPEG, path.c_str(), flags | FIF_LOAD_NOPIXELS));
        const BitmapHandle got(LoadJpegMetadata(path.c_str(), flags));
        ASSERT_TRUE(expected);
        ASSERT_TRUE(got);
        EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_COMMENTS, expected.get()), progressive ? 1u : 0u);
        EXPECT_EQ(MetadataOf(got.get()), MetadataOf(expected.get()));
    }
}

// A file that cannot be opened gives an empty string, which the callers notice when they find no
// scan marker in it.
std::string BytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file that is no JPEG, or whose segments end or break before its first scan, or pass the
// most the caller takes, gives no carrier: FreeImage's own load reads such a file.
TEST_F(JpegMetadataTest, GivesNoCarrierForSegmentsItCannotRead) {
    // The large profile serves two cases: a cut at byte 3000 falls inside its first segment, and
    // the segments pass a limit of 100000 bytes.
    const MetadataRow row = {"a profile of several segments", false, 150000};
    const std::string whole = BytesOf(Saved(row, false));
    // Neighbouring bytes of the profile differ by 7 or 8, so an FF in it is followed by 06 or 07
    // and FF DA is first met at the scan itself.
    const std::size_t scan = whole.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t most;
    };
    std::string broken = whole;
    // The first segment's marker is at bytes 2 and 3 and its length at 4 and 5, so the next marker
    // is at 4 plus that length; for a length of 16 that is byte 20. The casts to BYTE keep a char
    // of 0x80 or more from turning negative.
    broken[2 + 2 + ((BYTE(whole[4]) << 8) | BYTE(whole[5]))] = 0x00;  // after the first segment
    const Case cases[] = {
        {"no JPEG", "\x89PNG\r\n\x1A\n" + whole.substr(8), std::size_t{1} << 20},
        {"cut inside a segment", whole.substr(0, 3000), std::size_t{1} << 20},
        {"cut before the scan", whole.substr(0, scan), std::size_t{1} << 20},
        {"a segment not begun by a marker", broken, std::size_t{1} << 20},
        {"segments past the most", whole, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf("case.jpg");
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_TRUE(JpegMetadataCarrier(path.c_str(), c.most).empty());
    }
    // The undamaged file under the same limit does give a carrier, so the empty results above come
    // from the damage or the lower limit and not from the file they were made of.
    const std::string path = PathOf("whole.jpg");
    std::ofstream(path, std::ios::binary) << whole;
    EXPECT_FALSE(JpegMetadataCarrier(path.c_str(), std::size_t{1} << 20).empty());
}

}  // namespace
