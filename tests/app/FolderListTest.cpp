/*
 * Checks how picture names are ordered, which files of a folder count as pictures, and how a step
 * leads from one picture to a neighbour. The order is tested on pairs of names alone, the rest on
 * small files in a temporary folder made anew for each test. Steps go through the folder in
 * natural order unless a list of names has been given that holds the starting picture; then the
 * list's own order leads.
 */
#include "document/FolderList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <FreeImage.h>

namespace {

// The flag is the expected result for a before b only, so the reverse needs a row of its own.
// Equal names must give false, as sorting needs a strict order.
struct OrderRow {
    const char* a;
    const char* b;
    bool less;
};

class NaturalOrder : public testing::TestWithParam<OrderRow> {};

TEST_P(NaturalOrder, PlacesNamesAsAFileManagerDoes) {
    EXPECT_EQ(NaturalLess(GetParam().a, GetParam().b), GetParam().less);
}

// Digit runs compare by value: in x9y2 and x9y10 the 9s tie, then 2 < 10. The longer number of the
// last row does not fit in 64 bits, so the comparison cannot rest on such an integer. Ties fall
// back to bytes: '0' (48) before '1' (49), 'A' (65) before 'a' (97).
INSTANTIATE_TEST_SUITE_P(
    Rows, NaturalOrder,
    testing::Values(OrderRow{"img2.png", "img10.png", true},
                    OrderRow{"img10.png", "img2.png", false},
                    OrderRow{"IMG_0099.JPG", "IMG_100.JPG", true},
                    OrderRow{"alpha.jpg", "Beta.jpg", true},
                    OrderRow{"Beta.jpg", "alpha.jpg", false},
                    OrderRow{"x9y2.png", "x9y10.png", true}, OrderRow{"a.png", "a.png", false},
                    // Equal values: the bytes decide, so the order is total.
                    OrderRow{"a01.png", "a1.png", true}, OrderRow{"a1.png", "a01.png", false},
                    OrderRow{"a.png", "A.png", false}, OrderRow{"A.png", "a.png", true},
                    OrderRow{"photo.png", "photo1.png", true},
                    OrderRow{"99999999999999999999.png", "100000000000000000000.png", true}));

class FolderPictures : public testing::Test {
  protected:
    // The one byte written is no valid image, so these tests pass only while files are chosen by
    // name, not by content. EXPECT is used because a gtest ASSERT cannot stand in a function that
    // returns a value.
    std::string Make(const char* name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path.toStdString();
    }

    QTemporaryDir folder;
};

TEST_F(FolderPictures, AreTheReadableOnesInNaturalOrder) {
    for (const char* name : {"img10.png", "img2.png", "notes.txt", "Img1.JPG", ".hidden.png",
                             "b.tif", "noextension"}) {
        Make(name);
    }
    // A folder with a picture's extension must not be listed.
    QDir(folder.path()).mkdir("folder.png");
    const std::string base = folder.path().toStdString() + "/";
    // Case is ignored, so b sorts before Img1; by bytes 'I' (73) would come before 'b' (98).
    std::vector<std::string> expected = {base + "b.tif", base + "Img1.JPG", base + "img2.png",
                                         base + "img10.png"};
    EXPECT_EQ(PicturesBeside(base + "img2.png"), expected);

    EXPECT_EQ(PictureBeside(base + "img2.png", 1), base + "img10.png");
    EXPECT_EQ(PictureBeside(base + "img2.png", -1), base + "Img1.JPG");
    // Steps do not wrap round at either end.
    EXPECT_EQ(PictureBeside(base + "img10.png", 1), std::nullopt);
    EXPECT_EQ(PictureBeside(base + "b.tif", -1), std::nullopt);
    // A picture gone from the folder still has neighbours where its name sorts.
    EXPECT_EQ(PictureBeside(base + "img5.png", 1), base + "img10.png");
    EXPECT_EQ(PictureBeside(base + "img5.png", -1), base + "img2.png");
}

TEST_F(FolderPictures, ANamedListLeadsWhileTheStepStartsFromOneOfItsPictures) {
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        Make(name);
    }
    const std::string base = folder.path().toStdString() + "/";
    CFolderList list;
    EXPECT_EQ(list.Beside(base + "a.png", 1), base + "b.png");
    // The list becomes c, z, a. This test makes no file for z, and the steps below still reach it.
    list.Name({base + "c.png", "/elsewhere/z.png", base + "a.png", base + "c.png"});
    EXPECT_TRUE(list.Names(base + "c.png"));
    EXPECT_FALSE(list.Names(base + "b.png"));
    // Named twice, c keeps its first place, so the steps reach both ends.
    EXPECT_EQ(list.Beside(base + "c.png", 1), "/elsewhere/z.png");
    EXPECT_EQ(list.Beside("/elsewhere/z.png", 1), base + "a.png");
    EXPECT_EQ(list.Beside(base + "a.png", 1), std::nullopt);
    EXPECT_EQ(list.Beside(base + "c.png", -1), std::nullopt);
    // From a at index 2, two steps back land on index 0.
    EXPECT_EQ(list.Beside(base + "a.png", -2), base + "c.png");
    // A picture the list does not name steps through its folder.
    EXPECT_EQ(list.Beside(base + "b.png", 1), base + "c.png");
    list.Remove("/elsewhere/z.png");
    EXPECT_EQ(list.Beside(base + "c.png", 1), base + "a.png");
    // An empty list gives the steps back to the folder, where c is last and b precedes it.
    list.Name({});
    EXPECT_EQ(list.Beside(base + "c.png", 1), std::nullopt);
    EXPECT_EQ(list.Beside(base + "c.png", -1), base + "b.png");
}

TEST(ReadablePictureName, FollowsWhatThisFreeImageReads) {
    EXPECT_TRUE(IsReadablePictureName("a.jpeg"));
    EXPECT_TRUE(IsReadablePictureName("A.PNG"));
    EXPECT_FALSE(IsReadablePictureName("a.txt"));
    EXPECT_FALSE(IsReadablePictureName("png"));
    // WebP support depends on how FreeImage was built, so the library supplies the expected
    // answer.
    EXPECT_EQ(IsReadablePictureName("a.webp"), FreeImage_FIFSupportsReading(FIF_WEBP) == TRUE);
}

}  // namespace
