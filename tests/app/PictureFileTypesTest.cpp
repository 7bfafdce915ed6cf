/*
 * Pins down the filter of the open dialog and the extensions that count as pictures. The constant
 * filter is checked for its exact size and entries; the one built at run time must begin with the
 * same patterns and add those of the formats that the linked FreeImage reads.
 * CFileDialog::ParseFilter splits both into entries of a text and its patterns. Paths are judged
 * by name alone, without making files.
 */
#include "document/PictureFileTypes.h"

#include "platform/ui/FileDialog.h"

#include <gtest/gtest.h>

#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

TEST(OpenPictureFilter, HasThirtyOneEntriesInFourteenHundredSevenCharacters) {
    EXPECT_EQ(std::strlen(kOpenPictureFilter), 1407u);
    const auto filters = CFileDialog::ParseFilter(kOpenPictureFilter);
    // An ASSERT, since front() and filters[8] below are undefined on a list that is too short.
    ASSERT_EQ(filters.size(), 31u);
    EXPECT_EQ(filters.front().text, "Supported graphical formats ");
    EXPECT_EQ(filters.front().patterns.size(), 34u);
    // Parsing keeps the blanks around a text: this one starts with a space, the first entry's ends
    // with one.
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

// WebP files open when their name is typed; the dialog must not hide them.
TEST(OpenPictureFilter, TheDialogsFirstEntryListsEveryFormatFreeImageReads) {
    const auto filters = CFileDialog::ParseFilter(OpenPictureFilter().c_str());
    ASSERT_EQ(filters.size(), 31u);
    const std::vector<std::string>& first = filters.front().patterns;
    const auto parts = CFileDialog::ParseFilter(kOpenPictureFilter).front().patterns;
    // Besides demanding at least one added pattern, this keeps std::equal below from reading past
    // the end of first, as it is given no end for the second range.
    ASSERT_GT(first.size(), parts.size());
    EXPECT_TRUE(std::equal(parts.begin(), parts.end(), first.begin()));
    for (int format = 0; format < FreeImage_GetFIFCount(); ++format) {
        const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
        if (!FreeImage_FIFSupportsReading(fif)) {
            continue;
        }
        const std::string name = std::string("a.") + FreeImage_GetFormatFromFIF(fif);
        // Every reading format's own extensions pass the filter.
        const std::string extension = FreeImage_GetFIFExtensionList(fif);
        // FreeImage separates extensions by commas, and the first one is looked up: "tif,tiff"
        // gives "*.tif". Without a comma find returns npos and substr takes the whole list.
        const std::string pattern = "*." + extension.substr(0, extension.find(','));
        std::string lower = pattern;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_NE(std::find(first.begin(), first.end(), lower), first.end()) << name;
    }
    // Skipped when FreeImage was built without WebP. The upper-case path shows that
    // HasPictureExtension also knows extensions beyond the constant filter, whatever their case.
    if (FreeImage_FIFSupportsReading(FIF_WEBP)) {
        EXPECT_NE(std::find(first.begin(), first.end(), "*.webp"), first.end());
        EXPECT_TRUE(HasPictureExtension("/p/photo.WEBP"));
    }
    // Starts at 1 because only the first entry may differ from the constant filter.
    for (std::size_t i = 1; i < filters.size(); ++i) {
        EXPECT_EQ(filters[i].text, CFileDialog::ParseFilter(kOpenPictureFilter)[i].text);
    }
}

// The name becomes part of the test's name, where gtest allows letters, digits and underscores
// only.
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
