// A file of pages opens at any of its pages, and says how many it has.
#include "LoaderFixture.h"
#include "loading/PicturePages.h"

#include <vector>

namespace {

class Pages : public LoaderFixture {
  protected:
    // A TIFF of three flat pages, of 10, 20 and 30 grey, each a little larger than the last.
    std::string ThreePageTiff() {
        const std::string path = PathOf("three.tif");
        FIMULTIBITMAP* file = FreeImage_OpenMultiBitmap(FIF_TIFF, path.c_str(), TRUE, FALSE);
        for (unsigned page = 0; page < 3; ++page) {
            BitmapHandle picture =
                MakeFlatPicture(4 + page, 3, 8, static_cast<BYTE>(10 * (page + 1)));
            FreeImage_AppendPage(file, picture.get());
        }
        FreeImage_CloseMultiBitmap(file, 0);
        return path;
    }
};

TEST_F(Pages, EveryPageOfAMultiPageTiffOpensAndKnowsItsPlace) {
    const std::string path = ThreePageTiff();
    for (unsigned page = 0; page < 3; ++page) {
        LoadedPictureHandle picture(LoadPicture(path, 0, page));
        ASSERT_TRUE(picture) << page;
        EXPECT_EQ(FreeImage_GetWidth(picture.get()), 4 + page);
        EXPECT_EQ(FreeImage_GetScanLine(picture.get(), 0)[0], 10 * (page + 1));
        EXPECT_EQ(PagesOf(picture.get()).page, page);
        EXPECT_EQ(PagesOf(picture.get()).count, 3u);
    }
    EXPECT_FALSE(LoadedPictureHandle(LoadPicture(path, 0, 3)));
}

struct IconEntry {
    unsigned width, bpp;
};

struct IconRow {
    const char* what;
    std::vector<IconEntry> entries;
    unsigned opensAt;
};

// A desktop picks the entry that fits its place; a viewer has room for the largest.
const IconRow kIcons[] = {
    {"the largest in the middle", {{16, 8}, {48, 32}, {32, 24}}, 1},
    {"as wide, the deepest", {{32, 8}, {32, 32}, {32, 24}}, 1},
    {"the largest first", {{48, 24}, {16, 32}, {32, 32}}, 0},
    {"the largest last", {{16, 32}, {24, 32}, {64, 8}}, 2},
};

// The opening page of an icon is its largest entry; the others are its pages in file order.
TEST_F(Pages, AnIconOpensAtItsLargestEntryAndStepsThroughAllInFileOrder) {
    for (const IconRow& row : kIcons) {
        SCOPED_TRACE(row.what);
        const std::string path = PathOf("entries.ico");
        FIMULTIBITMAP* file = FreeImage_OpenMultiBitmap(FIF_ICO, path.c_str(), TRUE, FALSE);
        ASSERT_TRUE(file);
        for (const IconEntry& entry : row.entries) {
            BitmapHandle picture = MakeFlatPicture(entry.width, entry.width, entry.bpp, 90);
            FreeImage_AppendPage(file, picture.get());
        }
        FreeImage_CloseMultiBitmap(file, 0);

        LoadedPictureHandle opened(LoadPicture(path, 0));
        ASSERT_TRUE(opened);
        EXPECT_EQ(PagesOf(opened.get()).page, row.opensAt);
        EXPECT_EQ(PagesOf(opened.get()).count, row.entries.size());
        EXPECT_EQ(FreeImage_GetWidth(opened.get()), row.entries[row.opensAt].width);
        for (unsigned page = 0; page < row.entries.size(); ++page) {
            LoadedPictureHandle picture(LoadPicture(path, 0, page));
            ASSERT_TRUE(picture) << page;
            EXPECT_EQ(PagesOf(picture.get()).page, page);
            EXPECT_EQ(FreeImage_GetWidth(picture.get()), row.entries[page].width) << page;
        }
    }
}

TEST_F(Pages, APictureOfOnePageIsPageOneOfOne) {
    BitmapHandle flat = MakeFlatPicture(4, 3, 24, 9);
    const std::string path = PathOf("one.png");
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, flat.get(), path.c_str(), 0));
    LoadedPictureHandle picture(LoadPicture(path, 0));
    ASSERT_TRUE(picture);
    EXPECT_EQ(PagesOf(picture.get()).page, 0u);
    EXPECT_EQ(PagesOf(picture.get()).count, 1u);
    EXPECT_FALSE(LoadedPictureHandle(LoadPicture(path, 0, 1)));
}

}  // namespace
