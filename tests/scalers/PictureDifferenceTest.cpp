// The oracle tests' comparison: what it lets pass and what it shows of a mismatch.
#include "support/PictureDifference.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Three rows of two 3-byte pixels and two bytes of padding, bottom row first.
const std::vector<BYTE> kPicture = {
    1,  2,  3,  4,  5,  6,  0, 0,  //
    7,  8,  9,  10, 11, 12, 0, 0,  //
    13, 14, 15, 16, 17, 18, 0, 0,
};

std::string Shown(const std::vector<BYTE>& actual) {
    return SamePicture(actual, kPicture, 8, 3).message();
}

}  // namespace

TEST(PictureDifference, EqualPicturesPass) {
    EXPECT_TRUE(SamePicture(kPicture, kPicture, 8, 3));
}

TEST(PictureDifference, ShowsTheDifferingPixelInBothPictures) {
    std::vector<BYTE> actual = kPicture;
    actual[13] = 0xFF;  // row 1, pixel 1
    EXPECT_EQ(Shown(actual),
              "1 byte differs in rows 1 to 1 (from the bottom), pixels 1 to 1 of 3 bytes; shown "
              "from the top; actual | expected:\n"
              "  row 1: 0a0bff  | 0a0b0c\n");
}

TEST(PictureDifference, ShowsTheRectangleThatHoldsEveryDifferenceFromTheTop) {
    std::vector<BYTE> actual = kPicture;
    actual[0] = 0;   // row 0, pixel 0
    actual[21] = 0;  // row 2, pixel 1
    EXPECT_EQ(Shown(actual),
              "2 bytes differ in rows 0 to 2 (from the bottom), pixels 0 to 1 of 3 bytes; shown "
              "from the top; actual | expected:\n"
              "  row 2: 0d0e0f 101100  | 0d0e0f 101112\n"
              "  row 1: 070809 0a0b0c  | 070809 0a0b0c\n"
              "  row 0: 000203 040506  | 010203 040506\n");
}

TEST(PictureDifference, PaddingCounts) {
    std::vector<BYTE> actual = kPicture;
    actual[7] = 1;
    EXPECT_FALSE(SamePicture(actual, kPicture, 8, 3));
    EXPECT_NE(Shown(actual).find("row 0: 0001  | 0000"), std::string::npos) << Shown(actual);
}

TEST(PictureDifference, PicturesOfOtherSizesDiffer) {
    EXPECT_FALSE(SamePicture({1, 2, 3}, kPicture, 8, 3));
}
