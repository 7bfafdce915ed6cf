// A file of pages opens at any of its pages, and says how many it has.
#include "LoaderFixture.h"
#include "loading/PicturePages.h"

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
