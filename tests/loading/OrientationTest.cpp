// A picture whose camera recorded how it was held is loaded upright, for all eight values.
#include "LoaderFixture.h"

#include <array>
#include <cstring>
#include <tuple>

namespace {

constexpr unsigned kWidth = 3;
constexpr unsigned kHeight = 2;

// Stored pixel (row from the top, column) as one distinct colour.
RGBQUAD StoredColour(unsigned row, unsigned column) {
    return RGBQUAD{static_cast<BYTE>(40 * column), static_cast<BYTE>(100 * row + 7),
                   static_cast<BYTE>(200 - 30 * column - 50 * row), 0};
}

void PutLittle(std::vector<BYTE>& bytes, std::uint32_t value, unsigned size) {
    for (unsigned i = 0; i < size; ++i) {
        bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
}

// An uncompressed RGB TIFF of the stored pixels, one page for each orientation tag, each
// page's directory followed by its own pixels.
std::vector<BYTE> OrientedTiff(const std::vector<unsigned>& orientations) {
    struct Entry {
        WORD tag, type;
        std::uint32_t count, value;
    };
    constexpr std::uint32_t kEntries = 10;
    constexpr std::uint32_t kBitsAfter = 2 + kEntries * 12 + 4;
    constexpr std::uint32_t kPageBytes = kBitsAfter + 6 + kWidth * kHeight * 3;
    std::vector<BYTE> bytes = {'I', 'I', 42, 0};
    PutLittle(bytes, 8, 4);
    for (std::size_t page = 0; page < orientations.size(); ++page) {
        const auto directory = static_cast<std::uint32_t>(bytes.size());
        const std::uint32_t bitsAt = directory + kBitsAfter;
        const Entry entries[kEntries] = {
            {256, 3, 1, kWidth},
            {257, 3, 1, kHeight},
            {258, 3, 3, bitsAt},
            {259, 3, 1, 1},
            {262, 3, 1, 2},
            {273, 4, 1, bitsAt + 6},
            {274, 3, 1, orientations[page]},
            {277, 3, 1, 3},
            {278, 3, 1, kHeight},
            {279, 4, 1, kWidth * kHeight * 3},
        };
        PutLittle(bytes, kEntries, 2);
        for (const Entry& entry : entries) {
            PutLittle(bytes, entry.tag, 2);
            PutLittle(bytes, entry.type, 2);
            PutLittle(bytes, entry.count, 4);
            PutLittle(bytes, entry.value, 4);
        }
        PutLittle(bytes, page + 1 < orientations.size() ? directory + kPageBytes : 0, 4);
        for (int i = 0; i < 3; ++i) {
            PutLittle(bytes, 8, 2);
        }
        for (unsigned row = 0; row < kHeight; ++row) {
            for (unsigned column = 0; column < kWidth; ++column) {
                const RGBQUAD colour = StoredColour(row, column);
                bytes.insert(bytes.end(), {colour.rgbRed, colour.rgbGreen, colour.rgbBlue});
            }
        }
    }
    return bytes;
}

std::tuple<int, int, int> ColourAt(FIBITMAP* picture, unsigned column, unsigned rowFromTop) {
    RGBQUAD colour{};
    FreeImage_GetPixelColor(picture, column, FreeImage_GetHeight(picture) - 1 - rowFromTop,
                            &colour);
    return {colour.rgbRed, colour.rgbGreen, colour.rgbBlue};
}

std::tuple<int, int, int> Stored(unsigned row, unsigned column) {
    const RGBQUAD colour = StoredColour(row, column);
    return {colour.rgbRed, colour.rgbGreen, colour.rgbBlue};
}

struct OrientationRow {
    unsigned orientation;
    unsigned width, height;           // upright
    std::array<unsigned, 2> topLeft;  // the stored pixel (row, column) shown there
    std::array<unsigned, 2> topRight;
};

// EXIF's eight values, as a camera's user sees them.
const OrientationRow kOrientations[] = {
    {1, 3, 2, {0, 0}, {0, 2}},  // as stored
    {2, 3, 2, {0, 2}, {0, 0}},  // mirrored left to right
    {3, 3, 2, {1, 2}, {1, 0}},  // upside down
    {4, 3, 2, {1, 0}, {1, 2}},  // mirrored top to bottom
    {5, 2, 3, {0, 0}, {1, 0}},  // rows and columns swapped
    {6, 2, 3, {1, 0}, {0, 0}},  // held a quarter turn clockwise: the phone photo
    {7, 2, 3, {1, 2}, {0, 2}},  // swapped the other way
    {8, 2, 3, {0, 2}, {1, 2}},  // a quarter turn counter-clockwise
};

class Orientation : public LoaderFixture {};

TEST_F(Orientation, EveryRecordedValueOfATiffIsAppliedWhenItLoads) {
    for (const OrientationRow& row : kOrientations) {
        const std::string path = WriteBytes(folder, "o.tif", OrientedTiff({row.orientation}));
        LoadedPictureHandle picture(LoadPicture(path, 0));
        ASSERT_TRUE(picture) << row.orientation;
        EXPECT_EQ(FreeImage_GetWidth(picture.get()), row.width) << row.orientation;
        EXPECT_EQ(FreeImage_GetHeight(picture.get()), row.height) << row.orientation;
        EXPECT_EQ(ColourAt(picture.get(), 0, 0), Stored(row.topLeft[0], row.topLeft[1]))
            << "top-left, orientation " << row.orientation;
        EXPECT_EQ(ColourAt(picture.get(), row.width - 1, 0),
                  Stored(row.topRight[0], row.topRight[1]))
            << "top-right, orientation " << row.orientation;
    }
}

// Each page of a TIFF has a directory of its own, and so its own orientation.
TEST_F(Orientation, EachPageOfATiffIsTurnedByItsOwnTag) {
    const std::vector<unsigned> pageOrientations = {1, 3, 6};
    const std::string path = WriteBytes(folder, "pages.tif", OrientedTiff(pageOrientations));
    for (unsigned page = 0; page < pageOrientations.size(); ++page) {
        const OrientationRow& row = kOrientations[pageOrientations[page] - 1];
        LoadedPictureHandle picture(LoadPicture(path, 0, page));
        ASSERT_TRUE(picture) << page;
        EXPECT_EQ(FreeImage_GetWidth(picture.get()), row.width) << "page " << page;
        EXPECT_EQ(ColourAt(picture.get(), 0, 0), Stored(row.topLeft[0], row.topLeft[1]))
            << "top-left of page " << page;
    }
}

// A JPEG carries the value in its EXIF block: quadrants of flat colour survive compression.
TEST_F(Orientation, AJpegHeldAQuarterTurnIsShownUpright) {
    BitmapHandle quadrants(FreeImage_Allocate(32, 16, 24));
    const RGBQUAD colours[2][2] = {{{0, 0, 255, 0}, {0, 255, 0, 0}},       // top: red, green
                                   {{255, 0, 0, 0}, {255, 255, 255, 0}}};  // bottom: blue, white
    for (unsigned y = 0; y < 16; ++y) {
        for (unsigned x = 0; x < 32; ++x) {
            RGBQUAD colour = colours[y < 8 ? 1 : 0][x < 16 ? 0 : 1];
            FreeImage_SetPixelColor(quadrants.get(), x, y, &colour);
        }
    }
    // "Exif", a little-endian TIFF header and one directory entry: orientation 6.
    std::vector<BYTE> exif = {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                              0x12, 0x01, 3,   0,   1, 0, 0,   0,   6,  0, 0, 0, 0, 0, 0, 0};
    FITAG* tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, "ExifRaw");
    FreeImage_SetTagType(tag, FIDT_BYTE);
    FreeImage_SetTagCount(tag, static_cast<DWORD>(exif.size()));
    FreeImage_SetTagLength(tag, static_cast<DWORD>(exif.size()));
    FreeImage_SetTagValue(tag, exif.data());
    FreeImage_SetMetadata(FIMD_EXIF_RAW, quadrants.get(), "ExifRaw", tag);
    FreeImage_DeleteTag(tag);
    const std::string path = PathOf("phone.jpg");
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, quadrants.get(), path.c_str(), JPEG_QUALITYSUPERB));

    LoadedPictureHandle picture(LoadPicture(path, 0));
    ASSERT_TRUE(picture);
    ASSERT_EQ(FreeImage_GetWidth(picture.get()), 16u);
    ASSERT_EQ(FreeImage_GetHeight(picture.get()), 32u);
    // A quarter turn clockwise: the stored bottom-left (blue) is now at the top-left.
    const std::tuple<unsigned, unsigned, int, int, int> expected[] = {
        {4, 4, 0, 0, 255}, {12, 4, 255, 0, 0}, {4, 28, 255, 255, 255}, {12, 28, 0, 255, 0}};
    for (const auto& [x, y, red, green, blue] : expected) {
        const auto [r, g, b] = ColourAt(picture.get(), x, y);
        EXPECT_NEAR(r, red, 24) << x << ", " << y;
        EXPECT_NEAR(g, green, 24) << x << ", " << y;
        EXPECT_NEAR(b, blue, 24) << x << ", " << y;
    }
}

}  // namespace
