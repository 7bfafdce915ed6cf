// A picture with an embedded colour profile is shown converted to sRGB; one without, or with
// an sRGB profile, is shown as it is, without a copy.
#include "LoaderFixture.h"
#include "loading/DisplayForm.h"

#include <lcms2.h>
#include <zlib.h>

#include <tuple>

namespace {

// Adobe RGB (1998): sRGB's red and blue and white point, a greener green, gamma 563/256.
std::vector<BYTE> AdobeRgbProfile() {
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsMLU* name = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(name, "en", "US", "Adobe RGB (1998)");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, name);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<BYTE> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsMLUfree(name);
    cmsFreeToneCurve(gamma);
    cmsCloseProfile(profile);
    return bytes;
}

std::vector<BYTE> SrgbProfile() {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<BYTE> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

std::tuple<int, int, int> Centre(FIBITMAP* picture) {
    RGBQUAD colour{};
    FreeImage_GetPixelColor(picture, FreeImage_GetWidth(picture) / 2,
                            FreeImage_GetHeight(picture) / 2, &colour);
    return {colour.rgbRed, colour.rgbGreen, colour.rgbBlue};
}

void PutBigEndian(std::vector<BYTE>& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<BYTE>(value >> shift));
    }
}

// FreeImage writes no profile into a PNG: the chunk goes in by hand, right after the header.
void InsertProfileChunk(const std::string& path, const std::vector<BYTE>& profile) {
    std::vector<BYTE> png = ReadBytes(path);
    uLongf packedSize = compressBound(static_cast<uLong>(profile.size()));
    std::vector<BYTE> packed(packedSize);
    ASSERT_EQ(
        compress(packed.data(), &packedSize, profile.data(), static_cast<uLong>(profile.size())),
        Z_OK);
    std::vector<BYTE> data = {'i', 'C', 'C', 'P', 'A', 'd', 'o', 'b', 'e', 0, 0};
    data.insert(data.end(), packed.begin(), packed.begin() + static_cast<long>(packedSize));
    std::vector<BYTE> chunk;
    PutBigEndian(chunk, static_cast<std::uint32_t>(data.size() - 4));
    chunk.insert(chunk.end(), data.begin(), data.end());
    PutBigEndian(chunk,
                 static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))));
    const std::size_t afterHeader = 8 + 8 + 13 + 4;
    png.insert(png.begin() + static_cast<long>(afterHeader), chunk.begin(), chunk.end());
    std::filesystem::path where(path);
    WriteBytes(where.parent_path(), where.filename().string(), png);
}

class ColourProfile : public LoaderFixture {
  protected:
    // A flat 24-bit picture of a soft green, carrying `profile`, as a PNG or a TIFF.
    std::string SaveWithProfile(const std::vector<BYTE>& profile,
                                FREE_IMAGE_FORMAT format = FIF_PNG) {
        BitmapHandle picture = MakeFlatPicture(6, 4, 24, 0);
        for (unsigned y = 0; y < 4; ++y) {
            for (unsigned x = 0; x < 6; ++x) {
                RGBQUAD green{128, 200, 128, 0};
                FreeImage_SetPixelColor(picture.get(), x, y, &green);
            }
        }
        if (!profile.empty() && format != FIF_PNG) {
            FreeImage_CreateICCProfile(picture.get(), const_cast<BYTE*>(profile.data()),
                                       static_cast<long>(profile.size()));
        }
        const std::string path = PathOf(format == FIF_PNG ? "profiled.png" : "profiled.tif");
        EXPECT_TRUE(FreeImage_Save(format, picture.get(), path.c_str(), 0));
        if (!profile.empty() && format == FIF_PNG) {
            InsertProfileChunk(path, profile);
        }
        return path;
    }
};

// Adobe RGB's linear values map to sRGB's through the matrix of the two spaces' primaries,
// rows (1.3983, -0.3983, 0), (0, 1, 0), (0, -0.0429, 1.0429). (128, 200, 128) is linear
// (0.218, 0.578, 0.218); in sRGB that is (0.074, 0.578, 0.202), encoded (77, 200, 124): the
// green that showed washed out is as saturated as it was meant.
TEST_F(ColourProfile, AnAdobeRgbPictureIsShownConvertedToSrgbAndKeptAsLoaded) {
    for (const FREE_IMAGE_FORMAT format : {FIF_PNG, FIF_TIFF}) {
        SCOPED_TRACE(FreeImage_GetFormatFromFIF(format));
        LoadedPictureHandle picture(LoadPicture(SaveWithProfile(AdobeRgbProfile(), format), 0));
        ASSERT_TRUE(picture);
        ASSERT_GT(FreeImage_GetICCProfile(picture.get())->size, 0);
        std::optional<DisplayForm> form = MakeDisplayForm(picture.get());
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->IsCopy());
        const auto [red, green, blue] = Centre(form->Colour());
        EXPECT_NEAR(red, 77, 3);
        EXPECT_NEAR(green, 200, 3);
        EXPECT_NEAR(blue, 124, 3);
        EXPECT_EQ(Centre(picture.get()), std::make_tuple(128, 200, 128));
    }
}

TEST_F(ColourProfile, PicturesWithoutAProfileOrWithAnSrgbOneAreShownAsTheyAre) {
    for (const std::vector<BYTE>& profile : {std::vector<BYTE>{}, SrgbProfile()}) {
        LoadedPictureHandle picture(LoadPicture(SaveWithProfile(profile), 0));
        ASSERT_TRUE(picture);
        std::optional<DisplayForm> form = MakeDisplayForm(picture.get());
        ASSERT_TRUE(form);
        EXPECT_FALSE(form->IsCopy()) << profile.size() << " bytes of profile";
    }
}

// The decoder parses the profile first: one LittleCMS cannot read never reaches the viewer.
TEST_F(ColourProfile, AProfileThatCannotBeReadIsDroppedByTheDecoder) {
    std::vector<BYTE> garbage(300, 0x5A);
    LoadedPictureHandle picture(LoadPicture(SaveWithProfile(garbage, FIF_TIFF), 0));
    ASSERT_TRUE(picture);
    EXPECT_EQ(FreeImage_GetICCProfile(picture.get())->size, 0);
    EXPECT_EQ(Centre(picture.get()), std::make_tuple(128, 200, 128));
}

}  // namespace
