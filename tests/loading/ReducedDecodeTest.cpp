#include "LoaderFixture.h"
#include "loading/ReducedDecode.h"

#include <gmock/gmock.h>

#include <string>

namespace {

using testing::IsEmpty;

// Worked by hand: the fit's longest side, and the longest side of each reduction (rounded up)
// against 7/8 of it.
TEST(ReducedDecodeSide, PicksTheLargestReductionThatStillCoversTheFit) {
    struct Row {
        const char* name;
        std::uint32_t width, height;
        ReducedView view;
        std::uint32_t side;
    };
    const Row rows[] = {
        // fit 1620: an eighth (750) falls short, a quarter (1500) covers 1418.
        {"QuarterOnAScreen", 6000, 4000, {1920, 1080}, 1500},
        // fit 1800: a quarter falls short of 1575.
        {"HalfOnATallerScreen", 6000, 4000, {1920, 1200}, 3000},
        // fit 1620: an eighth (1500) covers.
        {"EighthOfAVeryLargeOne", 12000, 8000, {1920, 1080}, 1500},
        // fit 1080 of a portrait picture: a quarter (1500) covers 945, an eighth (750) not.
        {"Portrait", 4000, 6000, {1920, 1080}, 1500},
        // fit about 1620; a quarter rounds up to 1501, and the hint 1500 still asks for it.
        {"OddSides", 6001, 4001, {1920, 1080}, 1500},
        // fit 1440: a half (2000) covers 1260, a quarter (1000) not.
        {"HalfOfAMiddleOne", 4000, 3000, {1920, 1080}, 2000},
        // The picture fits whole: a half (500) would be half its size.
        {"SmallerThanTheView", 1000, 800, {1920, 1080}, 0},
        // fit 1920 of 2000: a half (1000) is short of 1680.
        {"JustLargerThanTheView", 2000, 1500, {1920, 1440}, 0},
        {"NoView", 6000, 4000, {0, 0}, 0},
        {"NoPicture", 0, 0, {1920, 1080}, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ReducedDecodeSide(row.width, row.height, row.view), row.side) << row.name;
    }
}

std::string SavedJpeg(FIBITMAP* picture, const std::string& path) {
    EXPECT_TRUE(FreeImage_Save(FIF_JPEG, picture, path.c_str(), JPEG_QUALITYSUPERB)) << path;
    return path;
}

LoadResult Decoded(const std::string& path, ReducedView reduced) {
    PictureDecode decode(path, 0, 0, reduced);
    decode.Wait();
    return decode.Finish();
}

TEST_F(LoaderFixture, AReducedDecodeStandsForThePictureAtItsOwnSize) {
    const BitmapHandle made = MakeRandomPicture(200, 120, 24, 3);
    const std::string path = SavedJpeg(made.get(), PathOf("large.jpg"));
    const LoadResult reduced = Decoded(path, {50, 50});
    ASSERT_NE(reduced.picture, nullptr) << reduced.failure;
    // fit 50 of 200: an eighth (25) falls short, a quarter (50) covers.
    EXPECT_EQ(FreeImage_GetWidth(reduced.picture.get()), 50u);
    EXPECT_EQ(FreeImage_GetHeight(reduced.picture.get()), 30u);
    EXPECT_EQ(reduced.fullWidth, 200u);
    EXPECT_EQ(reduced.fullHeight, 120u);
    const LoadResult exact = Decoded(path, {});
    ASSERT_NE(exact.picture, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(exact.picture.get()), 200u);
    EXPECT_EQ(exact.fullWidth, 0u);
    EXPECT_THAT(shown, IsEmpty());
}

// A reduced decode that would not be one loads nothing and says nothing: the exact decode
// beside it shows the picture, or tells why not.
TEST_F(LoaderFixture, AReducedDecodeDeclinesWhatItCannotReduce) {
    const BitmapHandle made = MakeRandomPicture(64, 48, 24, 4);
    struct Row {
        const char* name;
        std::string path;
    };
    const Row rows[] = {
        {"SmallerThanTheView", SavedJpeg(made.get(), PathOf("small.jpg"))},
        {"NotAJpeg",
         [&] {
             const std::string png = PathOf("large.png");
             EXPECT_TRUE(FreeImage_Save(FIF_PNG, made.get(), png.c_str(), 0));
             return png;
         }()},
        {"NoFile", PathOf("missing.jpg")},
    };
    for (const Row& row : rows) {
        const ReducedView view = std::string(row.name) == "SmallerThanTheView"
                                     ? ReducedView{640, 480}
                                     : ReducedView{8, 8};
        const LoadResult reduced = Decoded(row.path, view);
        EXPECT_EQ(reduced.picture, nullptr) << row.name;
        EXPECT_THAT(reduced.failure, IsEmpty()) << row.name;
    }
    EXPECT_THAT(shown, IsEmpty());
}

}  // namespace
