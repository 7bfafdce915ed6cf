// A picture with an embedded colour profile is shown converted to sRGB; one without, or with
// an sRGB profile, is shown as it is, without a copy.
#include "LoaderFixture.h"
#include "loading/DisplayForm.h"

#include <lcms2.h>
#include <zlib.h>

#include <cmath>
#include <tuple>

namespace {

// The profile's bytes under the description given; the profile is closed.
std::vector<BYTE> Saved(cmsHPROFILE profile, const char* description) {
    cmsMLU* name = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(name, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, name);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<BYTE> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsMLUfree(name);
    cmsCloseProfile(profile);
    return bytes;
}

// Adobe RGB (1998): sRGB's red and blue and white point, a greener green, gamma 563/256.
std::vector<BYTE> AdobeRgbProfile(const char* description = "Adobe RGB (1998)") {
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    std::vector<BYTE> bytes = Saved(cmsCreateRGBProfile(&white, &primaries, curves), description);
    cmsFreeToneCurve(gamma);
    return bytes;
}

std::vector<BYTE> SrgbProfile(const char* description = "sRGB built-in") {
    return Saved(cmsCreate_sRGBProfile(), description);
}

// sRGB's encoding of linear light, written out as the standard gives it.
double SrgbEncoded(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// A grey of the given tone curve, over D50 as a grey profile's white is.
std::vector<BYTE> GreyProfile(cmsToneCurve* curve, const char* description) {
    std::vector<BYTE> bytes = Saved(cmsCreateGrayProfile(cmsD50_xyY(), curve), description);
    cmsFreeToneCurve(curve);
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

struct NamedProfileRow {
    const char* what;
    std::vector<BYTE> profile;
    bool converted;
};

// What a profile does decides, not what it calls itself.
TEST_F(ColourProfile, APictureIsConvertedByWhatItsProfileDoesNotByItsName) {
    const NamedProfileRow rows[] = {
        {"no profile", {}, false},
        {"sRGB", SrgbProfile(), false},
        {"sRGB under another name", SrgbProfile("Camera display space"), false},
        {"Adobe RGB named sRGB", AdobeRgbProfile("sRGB IEC61966-2.1"), true},
    };
    for (const NamedProfileRow& row : rows) {
        SCOPED_TRACE(row.what);
        LoadedPictureHandle picture(LoadPicture(SaveWithProfile(row.profile), 0));
        ASSERT_TRUE(picture);
        std::optional<DisplayForm> form = MakeDisplayForm(picture.get());
        ASSERT_TRUE(form);
        EXPECT_EQ(form->IsCopy(), row.converted);
        const auto [red, green, blue] = Centre(form->Colour());
        EXPECT_NEAR(red, row.converted ? 77 : 128, 3);
        EXPECT_NEAR(green, 200, 3);
        EXPECT_NEAR(blue, row.converted ? 124 : 128, 3);
    }
}

struct GreyProfileRow {
    const char* what;
    std::vector<BYTE> profile;
    double gamma;  // of the levels stored; 0 for sRGB's own curve
};

// A grey picture's levels are light through the profile's curve; the screen shows sRGB's
// encoding of that light. Levels of sRGB's own curve stay as they are, without a copy.
TEST_F(ColourProfile, AGreyPictureIsShownThroughItsGreyProfile) {
    const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    const GreyProfileRow rows[] = {
        {"linear light", GreyProfile(cmsBuildGamma(nullptr, 1.0), "Gray Gamma 1.0"), 1.0},
        {"gamma 1.8", GreyProfile(cmsBuildGamma(nullptr, 1.8), "Gray Gamma 1.8"), 1.8},
        {"gamma 2.2", GreyProfile(cmsBuildGamma(nullptr, 2.2), "Dot Gain 2.2"), 2.2},
        {"sRGB's grey", GreyProfile(cmsBuildParametricToneCurve(nullptr, 4, srgbCurve), "sGray"),
         0},
    };
    const BYTE levels[] = {0, 10, 40, 96, 128, 200, 255};
    for (const FREE_IMAGE_FORMAT format : {FIF_PNG, FIF_TIFF}) {
        for (const GreyProfileRow& row : rows) {
            SCOPED_TRACE(std::string(FreeImage_GetFormatFromFIF(format)) + ", " + row.what);
            BitmapHandle grey = MakeFlatPicture(std::size(levels), 1, 8, 0);
            std::copy(std::begin(levels), std::end(levels), FreeImage_GetScanLine(grey.get(), 0));
            if (format == FIF_TIFF) {
                FreeImage_CreateICCProfile(grey.get(), const_cast<BYTE*>(row.profile.data()),
                                           static_cast<long>(row.profile.size()));
            }
            const std::string path = PathOf(format == FIF_PNG ? "grey.png" : "grey.tif");
            ASSERT_TRUE(FreeImage_Save(format, grey.get(), path.c_str(), 0));
            if (format == FIF_PNG) {
                InsertProfileChunk(path, row.profile);
            }
            LoadedPictureHandle picture(LoadPicture(path, 0));
            ASSERT_TRUE(picture);
            std::optional<DisplayForm> form = MakeDisplayForm(picture.get());
            ASSERT_TRUE(form);
            EXPECT_EQ(form->IsCopy(), row.gamma != 0);
            ASSERT_EQ(FreeImage_GetBPP(form->Colour()), 8u);
            const BYTE* shown = FreeImage_GetScanLine(form->Colour(), 0);
            for (std::size_t i = 0; i < std::size(levels); ++i) {
                const double expected =
                    row.gamma == 0 ? levels[i]
                                   : 255 * SrgbEncoded(std::pow(levels[i] / 255.0, row.gamma));
                EXPECT_NEAR(shown[i], expected, 1.5) << "level " << int{levels[i]};
            }
            EXPECT_EQ(FreeImage_GetScanLine(picture.get(), 0)[3], levels[3]);
        }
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
