#include "document/PictureFileTypes.h"

#include "platform/ui/FileDialog.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(OpenPictureFilter, HasThirtyOneEntriesInFourteenHundredSevenCharacters) {
    EXPECT_EQ(std::strlen(kOpenPictureFilter), 1407u);
    const auto filters = CFileDialog::ParseFilter(kOpenPictureFilter);
    ASSERT_EQ(filters.size(), 31u);
    EXPECT_EQ(filters.front().text, "Supported graphical formats ");
    EXPECT_EQ(filters.front().patterns.size(), 34u);
    EXPECT_EQ(filters[8].text, " IFF Interleaved Bitmap (*.iff,*.lbm)");
    EXPECT_EQ(filters[8].patterns, (std::vector<std::string>{"*.iff", "*.lbm"}));
    EXPECT_EQ(filters.back().text, " All files (*.*)");
}

TEST(PictureExtensions, AreTheFirstEntrysThirtyFourInOrder) {
    const auto& extensions = PictureExtensions();
    ASSERT_EQ(extensions.size(), 34u);
    EXPECT_EQ(extensions.front(), "bmp");
    EXPECT_EQ(extensions[3], "g3");
    EXPECT_EQ(extensions[13], "jpe");
    EXPECT_EQ(extensions.back(), "xpm");
}

struct ExtensionRow {
    const char* name;
    const char* path;
    bool picture;
};

class DroppedExtensionTest : public testing::TestWithParam<ExtensionRow> {};

TEST_P(DroppedExtensionTest, ComparesTheLastExtensionWithoutRegardToCase) {
    EXPECT_EQ(HasPictureExtension(GetParam().path), GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DroppedExtensionTest,
    testing::Values(ExtensionRow{"LowerCase", "/pictures/lake.png", true},
                    ExtensionRow{"UpperCase", "/pictures/Holiday.JPG", true},
                    ExtensionRow{"MixedCase", "/pictures/scan.TiFf", true},
                    ExtensionRow{"LongExtension", "/p/a.targa", true},
                    ExtensionRow{"TwoDotsTakesTheLast", "/p/archive.png.txt", false},
                    ExtensionRow{"TextFile", "/p/notes.txt", false},
                    ExtensionRow{"NoDot", "/p/README", false},
                    ExtensionRow{"DotOnlyInAFolder", "/p/pictures.png/README", false},
                    ExtensionRow{"ExtensionAlone", "png", false},
                    ExtensionRow{"NearMiss", "/p/a.jpgx", false}),
    [](const testing::TestParamInfo<ExtensionRow>& info) { return info.param.name; });

}  // namespace
