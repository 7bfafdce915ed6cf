// A CMYK picture holds inks; its profile says what colours they make on paper. It is shown in
// those colours, however its JPEG stores the inks; without a profile, as FreeImage reads CMYK
// as RGB.
#include "LoaderFixture.h"
#include "loading/DisplayForm.h"

#include <jpeglib.h>
#include <lcms2.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace {

using Inks = std::array<double, 4>;  // cyan, magenta, yellow, black, from 0 to 1

// The paper of the test's profile: each ink absorbs twice as much of its light as the plain
// conversion assumes, as a soaking paper would. sRGB values from 0 to 1.
std::array<double, 3> PaperColour(const Inks& inks) {
    std::array<double, 3> colour{};
    for (int channel = 0; channel < 3; ++channel) {
        const double kept = 1 - inks[channel];
        colour[channel] = kept * kept * (1 - inks[3]);
    }
    return colour;
}

int SampleLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* toLab) {
    const Inks inks = {in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0, in[3] / 65535.0};
    const std::array<double, 3> rgb = PaperColour(inks);
    cmsCIELab lab{};
    cmsDoTransform(toLab, rgb.data(), &lab, 1);
    cmsFloat2LabEncodedV2(out, &lab);
    return TRUE;
}

// An output profile of the paper, its inks to Lab on a lattice of nine points an ink.
std::vector<BYTE> PaperProfile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab =
        cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* lattice = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(lattice, SampleLab, toLab, 0);
    // The form of an AToB table that LittleCMS writes: curves, the lattice, curves.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, lattice);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<BYTE> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsPipelineFree(pipeline);
    cmsCloseProfile(profile);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return bytes;
}

// Lattice points, where the profile holds the paper's colour itself.
const Inks kInks = {0.5, 0.25, 0.0, 0.25};

BYTE InkByte(double amount) {
    return static_cast<BYTE>(std::lround(amount * 255));
}

// A flat 8 x 8 CMYK JPEG; Photoshop's way stores each ink inverted and says so in an Adobe
// segment, libjpeg's plain way stores it as it is, without the segment.
void WriteCmykJpeg(const std::string& path, const std::vector<BYTE>& profile, bool adobe) {
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&jpeg, file);
    jpeg.image_width = jpeg.image_height = 8;
    jpeg.input_components = 4;
    jpeg.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 100, TRUE);
    jpeg.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_start_compress(&jpeg, TRUE);
    if (!profile.empty()) {
        jpeg_write_icc_profile(&jpeg, profile.data(), static_cast<unsigned>(profile.size()));
    }
    std::vector<BYTE> row;
    for (int x = 0; x < 8; ++x) {
        for (const double amount : kInks) {
            row.push_back(adobe ? 255 - InkByte(amount) : InkByte(amount));
        }
    }
    for (int y = 0; y < 8; ++y) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    std::fclose(file);
}

// A flat 8 x 8 separated TIFF, its inks as they are.
void WriteCmykTiff(const std::string& path, const std::vector<BYTE>& profile) {
    BitmapHandle inks = MakeFlatPicture(8, 8, 32, 0);
    for (unsigned y = 0; y < 8; ++y) {
        BYTE* row = FreeImage_GetScanLine(inks.get(), static_cast<int>(y));
        for (unsigned x = 0; x < 8; ++x) {
            for (int ink = 0; ink < 4; ++ink) {
                row[4 * x + ink] = InkByte(kInks[ink]);
            }
        }
    }
    if (!profile.empty()) {
        FreeImage_CreateICCProfile(inks.get(), const_cast<BYTE*>(profile.data()),
                                   static_cast<long>(profile.size()));
    }
    FreeImage_GetICCProfile(inks.get())->flags |= FIICC_COLOR_IS_CMYK;
    ASSERT_TRUE(FreeImage_Save(FIF_TIFF, inks.get(), path.c_str(), TIFF_CMYK));
}

std::tuple<int, int, int> Centre(FIBITMAP* picture) {
    RGBQUAD colour{};
    FreeImage_GetPixelColor(picture, 4, 4, &colour);
    return {colour.rgbRed, colour.rgbGreen, colour.rgbBlue};
}

struct CmykRow {
    const char* what;
    const char* name;
    bool adobe;  // a JPEG's way of storing its inks; a TIFF has none
};

const CmykRow kCmykFiles[] = {
    {"JPEG with inverted inks", "adobe.jpg", true},
    {"JPEG with plain inks", "plain.jpg", false},
    {"TIFF", "inks.tif", false},
};

class Cmyk : public LoaderFixture {
  protected:
    std::string Write(const CmykRow& row, const std::vector<BYTE>& profile) {
        const std::string path = PathOf(row.name);
        if (std::string(row.name).ends_with(".jpg")) {
            WriteCmykJpeg(path, profile, row.adobe);
        } else {
            WriteCmykTiff(path, profile);
        }
        return path;
    }
};

// The paper's colour of the inks is (0.25, 0.5625, 1) x 0.75 of white: (48, 108, 191). The
// plain conversion would show (96, 143, 191).
TEST_F(Cmyk, InksAreShownInTheColoursTheirProfileGivesThem) {
    const std::array<double, 3> paper = PaperColour(kInks);
    for (const CmykRow& row : kCmykFiles) {
        SCOPED_TRACE(row.what);
        LoadedPictureHandle picture(LoadPicture(Write(row, PaperProfile()), 0));
        ASSERT_TRUE(picture);
        std::optional<DisplayForm> form = MakeDisplayForm(picture.get());
        ASSERT_TRUE(form);
        ASSERT_EQ(FreeImage_GetBPP(form->Colour()), 24u);
        const auto [red, green, blue] = Centre(form->Colour());
        EXPECT_NEAR(red, 255 * paper[0], 3);
        EXPECT_NEAR(green, 255 * paper[1], 3);
        EXPECT_NEAR(blue, 255 * paper[2], 3);
        // Save As writes what is shown: BMP holds no inks.
        BitmapHandle saved(MakeSavedForm(picture.get()));
        ASSERT_TRUE(saved);
        EXPECT_EQ(Centre(saved.get()), Centre(form->Colour()));
    }
}

// Without a profile nothing says what paper the inks were meant for: they are shown as before,
// as FreeImage reads a Photoshop JPEG or a TIFF as RGB.
TEST_F(Cmyk, InksWithoutAProfileAreShownAsFreeImageReadsThemAsRgb) {
    for (const CmykRow& row : kCmykFiles) {
        if (!row.adobe && std::string(row.name).ends_with(".jpg")) {
            continue;  // FreeImage takes every CMYK JPEG for inverted, which this one is not
        }
        SCOPED_TRACE(row.what);
        const std::string path = Write(row, {});
        LoadedPictureHandle picture(LoadPicture(path, 0));
        ASSERT_TRUE(picture);
        std::optional<DisplayForm> form = MakeDisplayForm(picture.get());
        ASSERT_TRUE(form);
        BitmapHandle peer(
            FreeImage_Load(FreeImage_GetFileType(path.c_str()), path.c_str(),
                           FreeImage_GetFileType(path.c_str()) == FIF_JPEG ? JPEG_ACCURATE : 0));
        ASSERT_TRUE(peer);
        EXPECT_EQ(Centre(form->Colour()), Centre(peer.get()));
    }
}

}  // namespace
