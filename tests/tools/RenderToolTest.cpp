/*
 * Runs the command-line renderer as a separate process and judges it by its exit status, its two
 * output streams and the picture file it leaves. A test usually builds a picture in memory, saves
 * it in a folder of its own, runs the tool on it and loads the result to compare pixels. The
 * fixture owns that folder and removes it afterwards. Parameterised suites derive from the fixture
 * to run one check over a table of bad arguments, picture kinds, thumbnail sizes or output files.
 */
#include "support/TestPictures.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one run of the tool left behind. The status is the exit code, or -1 when the shell did not
// exit normally.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so callers that need content must check
// for it.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Wraps an argument in single quotes, inside which the shell expands nothing. A quote in the text
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Gives a test its own folder for inputs, outputs and captured streams. SetUp must have run before
// Path, Save, Render or Load is used, since they build their paths on m_folder.
class RenderToolTest : public testing::Test {
  protected:
    void SetUp() override {
        // A parameterised test's name holds a slash, which would make the folder a nest
        // that TearDown only half removes.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        // The process id keeps test programs that run at the same time apart, and the test's name
        // keeps tests within one program apart.
        m_folder = fs::temp_directory_path() /
                   ("korvel-render-test-" + std::to_string(::getpid()) + "-" + name);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path Path(const std::string& name) const { return m_folder / name; }

    std::string Save(FIBITMAP* picture, const std::string& name,
                     FREE_IMAGE_FORMAT format = FIF_PNG) {
        const fs::path path = Path(name);
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // this method returns a string.
        EXPECT_TRUE(FreeImage_Save(format, picture, path.c_str(), 0));
        return path.string();
    }

    // Builds one shell command from the quoted tool path and arguments, waits for it to end and
    // reads back what it printed. A second run in the same test overwrites the captured streams,
    // so the earlier result holds copies.
    RunResult Render(const std::vector<std::string>& arguments) {
        std::string command = Quoted(KORVEL_RENDER_PATH);
        for (const std::string& argument : arguments) {
            command += " " + Quoted(argument);
        }
        // The redirections stay outside the quotes so that the shell acts on them; just the file
        // names are quoted.
        command += " >" + Quoted(Path("stdout").string()) + " 2>" + Quoted(Path("stderr").string());
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not an exit code: an exit with 2 must be unpacked
        // with WEXITSTATUS before a test can compare it with 2.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(Path("stdout")),
                Slurp(Path("stderr"))};
    }

    BitmapHandle Load(const std::string& name) {
        // The format is taken from the file's first bytes, so a PNG saved under a BMP name would
        // be loaded as a PNG. A file of no known format gives an empty handle.
        return BitmapHandle(
            FreeImage_Load(FreeImage_GetFileType(Path(name).c_str(), 0), Path(name).c_str(), 0));
    }

  private:
    fs::path m_folder;
};

// Takes y from the top, as the tests state positions, and flips it for FreeImage: in a picture 48
// high, row 0 is FreeImage's row 47. FreeImage_GetPixelColor reads 16-, 24- and 32-bit pictures;
// for a palettised one the colour stays zero.
RGBQUAD PixelAt(FIBITMAP* picture, unsigned x, unsigned yFromTop) {
    RGBQUAD colour{};
    FreeImage_GetPixelColor(picture, x, FreeImage_GetHeight(picture) - 1 - yFromTop, &colour);
    return colour;
}

// The grey that the tests expect around a picture. A picture pixel of exactly this colour counts
// as background too.
bool IsGrey(const RGBQUAD& c) {
    return c.rgbRed == 0xA0 && c.rgbGreen == 0xA0 && c.rgbBlue == 0xA0;
}

// The name becomes part of the test's name, so it must be unique in the table and hold no spaces
// or punctuation.
struct BadArguments {
    const char* name;
    std::vector<std::string> arguments;
};

class RenderToolArguments : public RenderToolTest,
                            public testing::WithParamInterface<BadArguments> {};

// Status 2 stands for a faulty command line and status 1 for a picture that could not be shown.
// The relative name in.png is not created here, so a run that went on to open it would be expected
// to end with 1 instead.
TEST_P(RenderToolArguments, AreRefusedWithStatusTwo) {
    const RunResult run = Render(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: korvel-render"), std::string::npos);
}

// One row per kind of mistake: missing operands, unknown options, values out of range or
// malformed, and options that exclude each other. Both tests of the suite run over the whole
// table.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderToolArguments,
    testing::Values(
        BadArguments{"None", {}}, BadArguments{"OnlyThePicture", {"in.png"}},
        BadArguments{"UnknownOption", {"--sharpen", "in.png", "out.png"}},
        BadArguments{"EmptyView", {"--view", "0x5", "in.png", "out.png"}},
        BadArguments{"ViewWithoutHeight", {"--view", "640", "in.png", "out.png"}},
        BadArguments{"UnknownMode", {"--mode", "sharp", "in.png", "out.png"}},
        BadArguments{"ModeOutOfRange", {"--mode", "10", "in.png", "out.png"}},
        BadArguments{"ZoomNotANumber", {"--zoom", "two", "in.png", "out.png"}},
        BadArguments{"RepeatZero", {"--repeat", "0", "in.png", "out.png"}},
        BadArguments{"ScrollNegative", {"--scroll", "-1,0", "in.png", "out.png"}},
        BadArguments{"MissingValue", {"in.png", "out.png", "--view"}},
        BadArguments{"OutputNeitherPngNorBmp", {"in.png", "out.jpg"}},
        BadArguments{"UnknownOptionLast", {"in.png", "out.png", "--sharpen"}},
        BadArguments{"SizeZero", {"--size", "0", "in.png", "out.png"}},
        BadArguments{"SizeWithAView", {"--size", "128", "--view", "64x64", "in.png", "out.png"}},
        BadArguments{"SizeWithWheelSteps", {"--zoom", "2", "--size", "128", "in.png", "out.png"}},
        BadArguments{"ThumbnailWithoutSize",
                     {"--thumbnail", "file:///in.png", "in.png", "out.png"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(RenderToolArguments, GetOneLineThatPointsAtHelp) {
    const RunResult run = Render(GetParam().arguments);
    // The first line says what is wrong. The rest must be a single line, so a full usage text on
    // standard error fails the count below.
    const auto firstLine = run.err.find('\n');
    ASSERT_NE(firstLine, std::string::npos) << run.err;
    const std::string hint = run.err.substr(firstLine + 1);
    EXPECT_EQ(std::count(hint.begin(), hint.end(), '\n'), 1) << run.err;
    EXPECT_NE(hint.find("korvel-render --help"), std::string::npos) << run.err;
}

TEST_F(RenderToolTest, HelpAndVersionAnswerOnStandardOutput) {
    const RunResult help = Render({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--size N"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--thumbnail URI"), std::string::npos) << help.out;
    const RunResult version = Render({"--version"});
    EXPECT_EQ(version.status, 0);
    // KORVEL_VERSION must be a string literal, because it is joined to its neighbours at compile
    // time. The comparison covers the whole output, so an extra line fails.
    EXPECT_EQ(version.out, "korvel-render " KORVEL_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST_F(RenderToolTest, APictureThatCannotBeOpenedFailsWithTheViewersMessage) {
    const RunResult run = Render({Path("missing.png").string(), Path("out.png").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("The file can not be opened"), std::string::npos);
    // A failed run must leave no output file, or a caller could take it for a result.
    EXPECT_FALSE(fs::exists(Path("out.png")));
}

TEST_F(RenderToolTest, APictureThatCannotBeConvertedForDisplayIsRefused) {
    // A complex pixel is two doubles, hence 128 bits. The file itself can be read, so the failure
    // comes from the conversion for display and not from opening it.
    BitmapHandle complex(FreeImage_AllocateT(FIT_COMPLEX, 8, 8, 128));
    const std::string in = Save(complex.get(), "complex.tif", FIF_TIFF);
    const RunResult run = Render({in, Path("out.png").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Displaying the non-FIT_BITMAP files is currently not implemented."),
              std::string::npos);
}

// A flat picture of one colour, in every file kind whose pixels the scalers cannot draw as
// they are: every mode shows that colour.
struct ShownColourCase {
    const char* name;
    const char* file;
    FREE_IMAGE_FORMAT format;
    // Called inside the test, so a picture is built when its case runs and not while the static
    // table is being set up.
    std::function<BitmapHandle()> make;
};

// Makes a picture whose pixels all have index 5. At 4 bits a byte holds two pixels, so 0x55 puts
// index 5 into both halves.
BitmapHandle FlatPalettised(unsigned bpp) {
    BitmapHandle picture = MakeFlatPicture(12, 10, bpp, bpp == 4 ? 0x55 : 5);
    RGBQUAD* palette = FreeImage_GetPalette(picture.get());
    // Turns the other entries black, so that a scaler which took a neighbouring index, or drew the
    // index itself as grey, would not show the expected colour.
    std::fill(palette, palette + (1u << bpp), RGBQUAD{0, 0, 0, 0});
    // RGBQUAD lists blue first: this is red 200, green 30, blue 60.
    palette[5] = RGBQUAD{60, 30, 200, 0};
    return picture;
}

// Pixel must have the size and layout of one pixel of the given type, because the scan line is
// written through a pointer to it. FIRGB16, for example, is three 16-bit words, which matches 48
// bits.
template <typename Pixel>
BitmapHandle FlatOfType(FREE_IMAGE_TYPE type, unsigned bpp, Pixel pixel) {
    BitmapHandle picture(FreeImage_AllocateT(type, 12, 10, static_cast<int>(bpp)));
    for (unsigned y = 0; y < 10; ++y) {
        auto* row = reinterpret_cast<Pixel*>(FreeImage_GetScanLine(picture.get(), y));
        std::fill(row, row + 12, pixel);
    }
    return picture;
}

// The four rows cover a 4-bit and an 8-bit palette, packed 16-bit pixels and 16 bits a channel.
// Apart from the 5-6-5 picture they come to the same colour: red 200, green 30, blue 60.
const ShownColourCase kShownColourCases[] = {
    {"FourBitBmp", "four.bmp", FIF_BMP, [] { return FlatPalettised(4); }},
    {"PalettePng", "palette.png", FIF_PNG, [] { return FlatPalettised(8); }},
    {"Sixteen565Bmp", "565.bmp", FIF_BMP,
     [] {
         BitmapHandle picture(FreeImage_AllocateT(FIT_BITMAP, 12, 10, 16, FI16_565_RED_MASK,
                                                  FI16_565_GREEN_MASK, FI16_565_BLUE_MASK));
         for (unsigned y = 0; y < 10; ++y) {
             auto* row = reinterpret_cast<WORD*>(FreeImage_GetScanLine(picture.get(), y));
             // red 25 of 31, green 7 of 63, blue 7 of 31: 205, 28, 57 once widened
             std::fill(row, row + 12, WORD{25 << 11 | 7 << 5 | 7});
         }
         return picture;
     }},
    {"SixteenBitsAChannelTiff", "rgb16.tif", FIF_TIFF,
     [] {
         // Shifting by 8 puts the 8-bit value into the high byte: 200 becomes 51200, which is 200
         // again once reduced to 8 bits. FIRGB16 names red first, unlike RGBQUAD.
         return FlatOfType(FIT_RGB16, 48, FIRGB16{200 << 8, 30 << 8, 60 << 8});
     }},
};

class RenderShownColour : public RenderToolTest,
                          public testing::WithParamInterface<ShownColourCase> {};

TEST_P(RenderShownColour, EveryModeShowsThePicturesOwnColour) {
    const ShownColourCase& row = GetParam();
    BitmapHandle picture = row.make();
    const std::string in = Save(picture.get(), row.file, row.format);
    const bool sixteen = row.format == FIF_BMP && FreeImage_GetBPP(picture.get()) == 16;
    // Five and six bits cannot hold 200, 30, 60, so the 5-6-5 picture has its own expected colour:
    // 25 * 255 / 31 is about 205.6 and is expected as 205. Both values are written blue first.
    const RGBQUAD expected = sixteen ? RGBQUAD{57, 28, 205, 0} : RGBQUAD{60, 30, 200, 0};
    for (int mode = 1; mode <= 9; ++mode) {
        const RunResult run = Render(
            {"--view", "64x48", "--mode", std::to_string(mode), in, Path("out.png").string()});
        // Ends the test before the output is loaded, since after a failed run out.png may be
        // absent or left over from the mode before.
        ASSERT_EQ(run.status, 0) << "mode " << mode << ": " << run.err;
        BitmapHandle out = Load("out.png");
        // The 12 x 10 picture sits in the middle of the 64 x 48 view, so the centre is well inside
        // it and away from its edges.
        const RGBQUAD centre = PixelAt(out.get(), 32, 24);
        EXPECT_EQ(std::make_tuple(centre.rgbRed, centre.rgbGreen, centre.rgbBlue),
                  std::make_tuple(expected.rgbRed, expected.rgbGreen, expected.rgbBlue))
            << "mode " << mode;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, RenderShownColour, testing::ValuesIn(kShownColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

// FreeImage asks libtiff about every tag it knows, and libtiff, left to itself, answers each
// unknown one on standard error.
TEST_F(RenderToolTest, ATiffRendersWithoutAWordOnStandardError) {
    BitmapHandle picture = MakeRandomPicture(30, 20, 24, 5);
    const std::string in = Save(picture.get(), "random.tif", FIF_TIFF);
    const RunResult run = Render({"--view", "64x48", in, Path("out.png").string()});
    EXPECT_EQ(run.status, 0);
    // Compares with the empty string instead of searching for a known message, so that one stray
    // line of whatever wording fails.
    EXPECT_EQ(run.err, "");
}

// A 20 × 10 picture in a 64 × 48 view is shown at its own size in the middle, grey around.
TEST_F(RenderToolTest, WritesTheVisibleClientAreaWithGreyWhereNoPicturePixelLies) {
    BitmapHandle picture = MakeFlatPicture(20, 10, 24, 0x40);
    const std::string in = Save(picture.get(), "flat.png");
    // The same view goes out in both formats that the tool accepts by extension, and both must
    // read back as 24-bit pictures of the same size.
    for (const char* name : {"out.png", "out.bmp"}) {
        const RunResult run = Render({"--view", "64x48", in, Path(name).string()});
        ASSERT_EQ(run.status, 0) << run.err;
        BitmapHandle out = Load(name);
        ASSERT_TRUE(out);
        EXPECT_EQ(FreeImage_GetWidth(out.get()), 64u);
        EXPECT_EQ(FreeImage_GetHeight(out.get()), 48u);
        EXPECT_EQ(FreeImage_GetBPP(out.get()), 24u);
        // The picture takes columns 22 to 41, since (64 - 20) / 2 = 22, and rows 19 to 28. The two
        // corners lie outside it and the centre inside.
        EXPECT_TRUE(IsGrey(PixelAt(out.get(), 0, 0)));
        EXPECT_TRUE(IsGrey(PixelAt(out.get(), 63, 47)));
        EXPECT_EQ(PixelAt(out.get(), 32, 24).rgbBlue, 0x40);
    }
}

// One step in from the fit shows both scroll bars: the client area loses their thickness.
TEST_F(RenderToolTest, ScrollBarsTakeTheirThicknessOffTheOutput) {
    BitmapHandle picture = MakeFlatPicture(300, 200, 8, 0x80);
    const std::string in = Save(picture.get(), "grey.png");
    const RunResult run = Render(
        {"--view", "128x90", "--scrollbar", "10", "--zoom", "-1", in, Path("out.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    BitmapHandle out = Load("out.png");
    // 128 - 10 = 118 columns and 90 - 10 = 80 rows are left beside the bars.
    EXPECT_EQ(FreeImage_GetWidth(out.get()), 118u);
    EXPECT_EQ(FreeImage_GetHeight(out.get()), 80u);
    // Opposite corners both show the picture, so it reaches across the whole client area and no
    // background is left.
    EXPECT_EQ(PixelAt(out.get(), 0, 0).rgbRed, 0x80);
    EXPECT_EQ(PixelAt(out.get(), 117, 79).rgbRed, 0x80);
}

// After a scroll, what the scroll exposes comes from the region render: a flat picture must
// stay flat everywhere, with no grey and no stale strip.
TEST_F(RenderToolTest, ScrollingRepaintsTheExposedStripsThroughTheRegionRender) {
    BitmapHandle picture = MakeFlatPicture(400, 300, 24, 0x22);
    const std::string in = Save(picture.get(), "flat.png");
    for (const char* scroll : {"0,0", "1000,1000", "5,9"}) {
        const RunResult run = Render({"--view", "100x80", "--zoom", "-6", "--mode", "nearest",
                                      "--scroll", scroll, in, Path("out.png").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        BitmapHandle out = Load("out.png");
        for (unsigned y = 0; y < FreeImage_GetHeight(out.get()); ++y) {
            for (unsigned x = 0; x < FreeImage_GetWidth(out.get()); ++x) {
                // One channel is enough here: the background grey has blue 0xA0, so a strip that
                // was left unpainted or filled with background cannot pass for 0x22.
                ASSERT_EQ(PixelAt(out.get(), x, y).rgbBlue, 0x22)
                    << "scroll " << scroll << " at " << x << "," << y;
            }
        }
    }
}

// Compares three bytes a pixel, so both pictures must be 24-bit, which is what the tool writes.
// The length is taken from the width and not from the pitch, so the padding at the end of a line
// does not count.
bool SamePixels(FIBITMAP* a, FIBITMAP* b) {
    if (FreeImage_GetWidth(a) != FreeImage_GetWidth(b) ||
        FreeImage_GetHeight(a) != FreeImage_GetHeight(b)) {
        return false;
    }
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y) {
        if (std::memcmp(FreeImage_GetScanLine(a, static_cast<int>(y)),
                        FreeImage_GetScanLine(b, static_cast<int>(y)),
                        FreeImage_GetWidth(a) * 3) != 0) {
            return false;
        }
    }
    return true;
}

// Scrolls chain, each from where the last left the view, and the strips they expose join what
// the screen kept: a path gives what one whole repaint at its end gives, in every kind of mode.
TEST_F(RenderToolTest, ScrollsChainAndJoinWhatRedrawRepaints) {
    BitmapHandle picture = MakeRandomPicture(500, 400, 24, 11);
    const std::string in = Save(picture.get(), "random.png");
    for (const char* mode : {"arealinear", "nofilter", "nearest", "bilinear"}) {
        SCOPED_TRACE(mode);
        // Puts the common view, mode and zoom before the given arguments and the two file names
        // after them. Each call overwrites out.png, which is why the picture is loaded before the
        // lambda returns.
        auto render = [&](std::vector<std::string> arguments) {
            const std::vector<std::string> frame = {"--view", "300x200", "--mode",
                                                    mode,     "--zoom",  "-10"};
            arguments.insert(arguments.begin(), frame.begin(), frame.end());
            arguments.push_back(in);
            arguments.push_back(Path("out.png").string());
            const RunResult run = Render(arguments);
            EXPECT_EQ(run.status, 0) << run.err;
            return Load("out.png");
        };
        // The moves go in different directions: first 20 left and 30 down, then 27 left and 29 up.
        // Strips are thus exposed at more than one edge, and those of the last move meet pixels
        // kept from the one before.
        const BitmapHandle path =
            render({"--scroll", "380,300", "--scroll", "360,330", "--scroll", "333,301"});
        // Ends at the same position as the path but repaints the whole view, which makes it the
        // reference.
        const BitmapHandle redrawn = render({"--scroll", "333,301", "--redraw"});
        EXPECT_TRUE(SamePixels(path.get(), redrawn.get()));
        const BitmapHandle frame = render({});
        // Guards against an empty success: if the scroll options did nothing, path and redrawn
        // would both equal the unscrolled frame and the comparison above would still hold.
        EXPECT_FALSE(SamePixels(path.get(), frame.get()));
    }
}

TEST_F(RenderToolTest, RepeatPrintsTheMedianAndTheFastestTime) {
    BitmapHandle picture = MakeRandomPicture(60, 40, 8, 2);
    const std::string in = Save(picture.get(), "random.bmp", FIF_BMP);
    const RunResult run =
        Render({"--view", "50x40", "--repeat", "3", in, Path("out.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The wording is checked and not the numbers, because timings differ from run to run.
    EXPECT_NE(run.out.find("median "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" ms, fastest "), std::string::npos) << run.out;
}

// The bounding box of the pixels that are not the background grey.
struct Box {
    unsigned left, top, width, height;
};
// Right and bottom are kept one past the last pixel, so sizes are plain differences: columns 22 to
// 41 give left 22, right 42 and width 20. A view of nothing but background leaves right at 0 and
// gives an empty box.
Box PictureBox(FIBITMAP* view) {
    unsigned left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(view); ++y) {
        for (unsigned x = 0; x < FreeImage_GetWidth(view); ++x) {
            if (!IsGrey(PixelAt(view, x, y))) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    return right == 0 ? Box{0, 0, 0, 0} : Box{left, top, right - left, bottom - top};
}

// A source picture, the side of the square it must fit into and the size the thumbnail must then
// have.
struct ThumbnailCase {
    const char* name;
    unsigned width, height, bpp;
    int size;
    unsigned expectedWidth, expectedHeight;
};

class RenderToolThumbnails : public RenderToolTest,
                             public testing::WithParamInterface<ThumbnailCase> {};

// The thumbnail is the scaled picture and nothing else: the size of the fit into N x N, and
// the very pixels that the viewer shows of the picture in an N x N window, in every family of
// scalers.
TEST_P(RenderToolThumbnails, AreTheViewersPictureWithoutTheGreyAround) {
    const ThumbnailCase& c = GetParam();
    BitmapHandle picture = MakeRandomPicture(c.width, c.height, c.bpp, 5);
    const std::string in = Save(picture.get(), "random.png");
    const std::string side = std::to_string(c.size);
    for (const char* mode : {"arealinear", "areamap", "nearest", "pnm", "box"}) {
        SCOPED_TRACE(mode);
        const RunResult thumb =
            Render({"--size", side, "--mode", mode, in, Path("thumb.png").string()});
        ASSERT_EQ(thumb.status, 0) << thumb.err;
        // A scroll bar thickness of 0 keeps the whole square for the picture, so the view and the
        // thumbnail are fitted into the same space.
        const RunResult view = Render({"--view", side + "x" + side, "--scrollbar", "0", "--mode",
                                       mode, in, Path("view.png").string()});
        ASSERT_EQ(view.status, 0) << view.err;
        BitmapHandle thumbnail = Load("thumb.png");
        BitmapHandle shown = Load("view.png");
        // The sizes are settled before the pixel loops, which walk the box and read the thumbnail
        // at the same positions.
        ASSERT_EQ(FreeImage_GetWidth(thumbnail.get()), c.expectedWidth);
        ASSERT_EQ(FreeImage_GetHeight(thumbnail.get()), c.expectedHeight);
        const Box box = PictureBox(shown.get());
        ASSERT_EQ(box.width, c.expectedWidth);
        ASSERT_EQ(box.height, c.expectedHeight);
        for (unsigned y = 0; y < box.height; ++y) {
            for (unsigned x = 0; x < box.width; ++x) {
                const RGBQUAD a = PixelAt(thumbnail.get(), x, y);
                // Moves from thumbnail coordinates to view coordinates: pixel (0, 0) of the
                // thumbnail lies at the box's top left corner in the view.
                const RGBQUAD b = PixelAt(shown.get(), box.left + x, box.top + y);
                ASSERT_TRUE(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen &&
                            a.rgbBlue == b.rgbBlue)
                    << "at " << x << "," << y;
            }
        }
    }
}

// The longer side becomes N and the other follows to the nearest whole pixel: 600 * 128 / 900 =
// 85.3 gives 85, 500 * 512 / 700 = 365.7 gives 366, and 9 * 256 / 1000 = 2.3 gives 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderToolThumbnails,
    testing::Values(ThumbnailCase{"Landscape", 900, 600, 24, 128, 128, 85},
                    ThumbnailCase{"Portrait", 200, 1000, 24, 256, 51, 256},
                    ThumbnailCase{"Square", 300, 300, 24, 128, 128, 128},
                    // One side rounds down to far below the other's share of the square.
                    ThumbnailCase{"Sliver", 1000, 9, 24, 256, 256, 2},
                    ThumbnailCase{"Grey", 700, 500, 8, 512, 512, 366},
                    // Thumbnails are never enlarged.
                    ThumbnailCase{"SmallerThanTheSquare", 60, 40, 24, 128, 60, 40}),
    [](const auto& info) { return std::string(info.param.name); });

// A thumbnail is drawn from the picture's display form, as the viewer draws the picture: a
// palette's colours, and transparency over the checkerboard.
TEST_F(RenderToolTest, AThumbnailShowsAPaletteInItsColours) {
    BitmapHandle picture = MakeFlatPicture(40, 24, 8, 7);
    // Replaces the grey of index 7, the index that fills the picture. Blue comes first, so the
    // thumbnail must show red 220, green 160, blue 30; grey 7 would mean that the palette was
    // lost.
    FreeImage_GetPalette(picture.get())[7] = RGBQUAD{30, 160, 220, 0};
    const std::string in = Save(picture.get(), "palette.png");
    const RunResult run = Render({"--size", "128", in, Path("thumb.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    BitmapHandle thumbnail = Load("thumb.png");
    // Still 40 wide, because a picture smaller than the square keeps its size. That is also why
    // (20, 12) is the centre.
    ASSERT_EQ(FreeImage_GetWidth(thumbnail.get()), 40u);
    const RGBQUAD centre = PixelAt(thumbnail.get(), 20, 12);
    EXPECT_EQ(std::make_tuple(centre.rgbRed, centre.rgbGreen, centre.rgbBlue),
              std::make_tuple(220, 160, 30));
}

TEST_F(RenderToolTest, AThumbnailShowsTransparencyOverTheCheckerboard) {
    // The left half clear, the right half opaque red.
    BitmapHandle picture(FreeImage_Allocate(40, 24, 32));
    for (unsigned y = 0; y < 24; ++y) {
        BYTE* row = FreeImage_GetScanLine(picture.get(), static_cast<int>(y));
        for (unsigned x = 0; x < 40; ++x) {
            BYTE* pixel = row + 4 * x;
            // The clear half carries the red as well, so a renderer that ignored alpha would show
            // red there and fail the grey check.
            pixel[FI_RGBA_RED] = 200;
            pixel[FI_RGBA_GREEN] = 0;
            pixel[FI_RGBA_BLUE] = 0;
            pixel[FI_RGBA_ALPHA] = x < 20 ? 0 : 255;
        }
    }
    const std::string in = Save(picture.get(), "clear.png");
    const RunResult run = Render({"--size", "128", in, Path("thumb.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    BitmapHandle thumbnail = Load("thumb.png");
    ASSERT_EQ(FreeImage_GetWidth(thumbnail.get()), 40u);
    std::vector<BYTE> greys;
    for (unsigned y = 0; y < 24; ++y) {
        for (unsigned x = 0; x < 40; ++x) {
            const RGBQUAD c = PixelAt(thumbnail.get(), x, y);
            // With no scaling, the border between the halves stays exactly at column 20 and no
            // blended column has to be allowed for.
            if (x >= 20) {
                ASSERT_EQ(std::make_tuple(c.rgbRed, c.rgbGreen, c.rgbBlue),
                          std::make_tuple(200, 0, 0))
                    << "at " << x << "," << y;
                continue;
            }
            ASSERT_TRUE(c.rgbRed == c.rgbGreen && c.rgbGreen == c.rgbBlue)
                << "at " << x << "," << y;
            ASSERT_TRUE(c.rgbRed == 0xCC || c.rgbRed == 0x80) << "at " << x << "," << y;
            greys.push_back(c.rgbRed);
        }
    }
    // Both greys must occur. The checks in the loop alone would accept a background of one plain
    // grey.
    EXPECT_NE(std::count(greys.begin(), greys.end(), 0xCC), 0);
    EXPECT_NE(std::count(greys.begin(), greys.end(), 0x80), 0);
}

// The tEXt chunks of a PNG file, key to text.
std::map<std::string, std::string> TextChunks(const std::string& png) {
    std::map<std::string, std::string> texts;
    // Skips the 8-byte signature and then steps from chunk to chunk. A chunk takes 12 bytes
    // besides its data: length, type and checksum, 4 each. The loop stops when fewer than 12 bytes
    // are left.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        // Goes through unsigned char, because a plain char of 0x80 or more may be negative and
        // would spoil the length when widened.
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(png[i]); };
        // The length is stored with its highest byte first and counts the data alone: bytes 0, 0,
        // 1, 44 mean 300, and the next chunk starts 312 bytes on.
        const std::size_t length = std::size_t{byte(at)} << 24 | std::size_t{byte(at + 1)} << 16 |
                                   std::size_t{byte(at + 2)} << 8 | byte(at + 3);
        if (png.compare(at + 4, 4, "tEXt") == 0) {
            const std::string body = png.substr(at + 8, length);
            const auto zero = body.find('\0');
            // A zero byte separates key and text. If a key occurs twice, the later text replaces
            // the earlier one.
            texts[body.substr(0, zero)] = body.substr(zero + 1);
        }
        at += 12 + length;
    }
    return texts;
}

// As a file manager's thumbnailer runs it: a temporary output name without .png, and the keys
// by which the thumbnail cache knows the picture again.
TEST_F(RenderToolTest, AThumbnailFileNamesItsPictureInTextChunks) {
    BitmapHandle picture = MakeRandomPicture(400, 300, 24, 8);
    const std::string in = Save(picture.get(), "photo.png");
    const timespec times[2] = {{1234567890, 0}, {1234567890, 0}};
    // Sets a fixed modification time after the save, since writing the file would change it again.
    // The test can then compare the stored time with a constant.
    ASSERT_EQ(utimensat(AT_FDCWD, in.c_str(), times, 0), 0);
    const std::string uri = "file://" + in;
    // The output name has no extension, which a plain render refuses; with --thumbnail the result
    // is expected to be a PNG whatever the name.
    const RunResult run =
        Render({"--size", "256", "--thumbnail", uri, in, Path("thumbnail-XXXX").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string file = Slurp(Path("thumbnail-XXXX"));
    ASSERT_EQ(file.compare(1, 3, "PNG"), 0);
    const auto texts = TextChunks(file);
    // at() throws when a key is missing, which GoogleTest reports as a failure of this test.
    EXPECT_EQ(texts.at("Thumb::URI"), uri);
    EXPECT_EQ(texts.at("Thumb::MTime"), "1234567890");
    // Size, width and height describe the source picture and not the thumbnail, which is 256 x 192
    // because 300 * 256 / 400 = 192.
    EXPECT_EQ(texts.at("Thumb::Size"), std::to_string(fs::file_size(in)));
    EXPECT_EQ(texts.at("Thumb::Image::Width"), "400");
    EXPECT_EQ(texts.at("Thumb::Image::Height"), "300");
    // Names the format outright and loads the file as a PNG, so the picture data is tested as well
    // as the text chunks.
    BitmapHandle thumbnail(FreeImage_Load(FIF_PNG, Path("thumbnail-XXXX").c_str(), 0));
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(FreeImage_GetWidth(thumbnail.get()), 256u);
    EXPECT_EQ(FreeImage_GetHeight(thumbnail.get()), 192u);
}

// A thumbnailing service makes the output file and reads the thumbnail through the descriptor
// it made it with (tumbler does); a file that already held something, such as a cached
// thumbnail, is replaced whole, and a reader of the old file still reads the old bytes.
struct HeldOutputCase {
    // The output file's content before the run decides the outcome: heldReadsThumbnail tells
    // whether a descriptor opened beforehand sees the new thumbnail or still the old content.
    const char* name;
    std::string before;
    bool heldReadsThumbnail;
};

class RenderToolHeldOutput : public RenderToolTest,
                             public testing::WithParamInterface<HeldOutputCase> {};

TEST_P(RenderToolHeldOutput, GetsTheThumbnailIntoAnEmptyFileOnlyElseAWholeNewOne) {
    const HeldOutputCase& c = GetParam();
    BitmapHandle picture = MakeRandomPicture(300, 200, 24, 5);
    const std::string in = Save(picture.get(), "photo.png");
    const fs::path out = Path("tumbler-Q36C03.png");
    // The temporary stream is closed at the end of this statement, so the content is in the file
    // before it is opened below. For the empty case this still creates the file.
    std::ofstream(out) << c.before;
    // Opened before the run, so it stays tied to the file that existed then, even if another file
    // takes over the name. O_CLOEXEC keeps the descriptor out of the tool's process.
    const int held = open(out.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const RunResult run =
        Render({"--size", "128", "--thumbnail", "file://" + in, in, out.string()});
    std::string readThroughHeld;
    char buffer[4096];
    // Nothing has been read through this descriptor yet, so reading starts at the beginning of the
    // file. The loop ends at the end of the file or on an error.
    for (ssize_t got; (got = read(held, buffer, sizeof buffer)) > 0;) {
        readThroughHeld.append(buffer, static_cast<std::size_t>(got));
    }
    close(held);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string atPath = Slurp(out);
    ASSERT_EQ(atPath.compare(1, 3, "PNG"), 0);
    // Compared as a whole, so that a failure names sizes rather than printing the PNG.
    EXPECT_TRUE(readThroughHeld == (c.heldReadsThumbnail ? atPath : c.before))
        << readThroughHeld.size() << " bytes read through the held descriptor, " << atPath.size()
        << " at the path";
}

// The two rows differ in whether the file already holds something, which is the condition under
// test.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderToolHeldOutput,
    testing::Values(HeldOutputCase{"EmptyFileOfTheService", "", true},
                    HeldOutputCase{"CachedThumbnail", "an older thumbnail", false}),
    [](const testing::TestParamInfo<HeldOutputCase>& info) { return info.param.name; });

// What a file manager hands over is not always a picture; the thumbnailer fails and writes
// nothing, so the cache records a failed thumbnail instead of a broken one.
TEST_F(RenderToolTest, AFileThatIsNoPictureGetsNoThumbnail) {
    // The name ends in .png but the content is text, so the extension alone must not be enough for
    // a thumbnail.
    const std::string in = Path("notes.png").string();
    std::ofstream(in) << "not a picture\n";
    const RunResult run =
        Render({"--size", "128", "--thumbnail", "file://" + in, in, Path("out").string()});
    EXPECT_EQ(run.status, 1);
    // The output did not exist before the run, so its absence shows that not even an empty file
    // was left.
    EXPECT_FALSE(fs::exists(Path("out")));
}

// Renders one picture twice, with the mode given as a name in mixed case and as the number 6, and
// expects the same pixels. RenderOptionsTest checks the same spellings at the parser; here they go
// through the whole tool.
TEST_F(RenderToolTest, ModesAreTakenByNameInAnyCaseOrByValue) {
    BitmapHandle picture = MakeRandomPicture(60, 40, 24, 3);
    const std::string in = Save(picture.get(), "random.png");
    ASSERT_EQ(Render({"--mode", "NoFilter", "--view", "40x30", in, Path("a.png").string()}).status,
              0);
    ASSERT_EQ(Render({"--mode", "6", "--view", "40x30", in, Path("b.png").string()}).status, 0);
    BitmapHandle a = Load("a.png");
    BitmapHandle b = Load("b.png");
    for (unsigned y = 0; y < 30; ++y) {
        // Compares 40 pixels of 3 bytes in each of the 30 rows, so both outputs must be 24-bit
        // pictures of the full 40 x 30 view.
        ASSERT_EQ(0, std::memcmp(FreeImage_GetScanLine(a.get(), static_cast<int>(y)),
                                 FreeImage_GetScanLine(b.get(), static_cast<int>(y)), 40 * 3));
    }
}

}  // namespace
