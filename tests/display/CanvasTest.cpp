/*
 * Tests the canvas that a picture is scaled onto: a FreeImage header bitmap that describes it and
 * a DIB section that holds its pixels, selected into a device context. Build makes both from the
 * source's depth and fills the pixels with grey; ReleaseBitmap gives the DC its earlier object
 * back and deletes the section, while UnloadHeader drops only the header. The fixture remembers
 * what the DC held at first, so the tests can follow that object through builds, rebuilds and
 * failures. The last test builds on two threads at once.
 */
#include "display/Canvas.h"
#include "support/DibFixture.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <thread>

namespace {

// One row of 16-bit pixels with masks the caller picks, for the tests that tell 5-5-5 from 5-6-5.
BitmapHandle Sixteen(unsigned width, DWORD red, DWORD green, DWORD blue) {
    return BitmapHandle(
        FreeImage_AllocateT(FIT_BITMAP, static_cast<int>(width), 1, 16, red, green, blue));
}

class CanvasInDC : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        // A new memory DC already holds a small default bitmap. This is the object that has to be
        // back in the DC after each release.
        own = Selected();
    }
    // What dc holds: found by selecting something else and putting it back.
    HGDIOBJ Selected() {
        CBitmap probe;
        probe.CreateCompatibleBitmap(&dc, 1, 1);
        const HGDIOBJ held = dc.SelectObject(&probe);
        // SelectObject returns what it replaced, so the swap above reads the handle. It is put
        // back before probe is destroyed, as a bitmap should not be deleted while a DC holds it.
        dc.SelectObject(held);
        return held;
    }
    // Whether a handle still names a bitmap.
    static bool Alive(HGDIOBJ handle) {
        CBitmap probe;
        // Detach takes the handle out of probe again, so that probe's destructor does not delete
        // the bitmap being asked about.
        return probe.Attach(handle) && probe.Detach();
    }

    CDC dc;
    HGDIOBJ own = nullptr;
};

struct DepthCase {
    const char* name;
    unsigned sourceBpp;
    // Differs from the source's depth only for 1-bit pictures, which get an 8-bit canvas.
    WORD canvasBpp;
};

// GoogleTest uses this to name the parameter in its messages; without it the struct would be
// printed as raw bytes.
void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.name;
}

class CanvasForDepth : public CanvasInDC, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(CanvasForDepth, HeaderDescribesTheCanvasBottomUp) {
    const DepthCase& c = GetParam();
    BitmapHandle source = MakePicture(3, 2, c.sourceBpp);
    Canvas canvas;
    ASSERT_EQ(canvas.Build(source.get(), 7, 5, dc), 1);
    EXPECT_EQ(canvas.infoHeader->biBitCount, c.canvasBpp);
    EXPECT_EQ(canvas.infoHeader->biWidth, 7);
    // A positive height is what marks a DIB as bottom-up; a top-down one would have -5 here.
    EXPECT_EQ(canvas.infoHeader->biHeight, 5);
    EXPECT_EQ(static_cast<void*>(canvas.info), static_cast<void*>(canvas.infoHeader));
    EXPECT_EQ(FreeImage_GetWidth(canvas.header.get()), 7u);
    EXPECT_NE(canvas.bits, nullptr);
    EXPECT_EQ(Selected(), canvas.bitmap.GetSafeHandle());
    EXPECT_EQ(canvas.previousObject, own);
}

INSTANTIATE_TEST_SUITE_P(Sources, CanvasForDepth,
                         ::testing::Values(DepthCase{"Mono", 1, 8}, DepthCase{"Nibbles", 4, 4},
                                           DepthCase{"Grey", 8, 8}, DepthCase{"Words", 16, 16},
                                           DepthCase{"Colour", 24, 24}, DepthCase{"Quads", 32, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

// Index 0 must show black and 255 white, through the DIB section's own colour table.
TEST_F(CanvasInDC, MonochromePictureGetsTheGreyRamp) {
    BitmapHandle source = MakePicture(2, 1, 1);
    Canvas canvas;
    ASSERT_EQ(canvas.Build(source.get(), 3, 1, dc), 1);
    const std::array<RGBQUAD, 256> ramp = GreyRamp();
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(canvas.palette[i].rgbRed, ramp[i].rgbRed) << i;
        EXPECT_EQ(canvas.palette[i].rgbGreen, ramp[i].rgbGreen) << i;
        EXPECT_EQ(canvas.palette[i].rgbBlue, ramp[i].rgbBlue) << i;
    }
    // The middle pixel keeps the fill value of 160, so the three pixels test both ends of the ramp
    // and one grey between.
    canvas.bits[0] = 0;
    canvas.bits[2] = 255;

    DibDC screen(DibInfo(3, 1, 24));
    screen.dc.BitBlt(0, 0, 3, 1, &dc, 0, 0, SRCCOPY);
    // Three bytes for each pixel: the indices 0, 160 and 255 come out as equal blue, green and red
    // of the same value.
    EXPECT_EQ(screen.Bytes(9), (std::vector<BYTE>{0, 0, 0, 160, 160, 160, 255, 255, 255}));
}

TEST_F(CanvasInDC, RampLeavesTheFourthBytesAsFreeImageMadeThem) {
    BitmapHandle source = MakePicture(2, 1, 8);
    // A bitmap of the same depth made on the spot is the reference, so the test does not depend on
    // which values FreeImage puts in the fourth bytes.
    BitmapHandle fresh(FreeImage_AllocateT(FIT_BITMAP, 1, 1, 8));
    Canvas canvas;
    ASSERT_EQ(canvas.Build(source.get(), 3, 1, dc), 1);
    const RGBQUAD* made = FreeImage_GetPalette(fresh.get());
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(canvas.palette[i].rgbReserved, made[i].rgbReserved) << i;
    }
}

TEST_F(CanvasInDC, NibblePictureKeepsFreeImagesPalette) {
    BitmapHandle source = MakePicture(2, 1, 4);
    BitmapHandle fresh(FreeImage_AllocateT(FIT_BITMAP, 1, 1, 4));
    Canvas canvas;
    ASSERT_EQ(canvas.Build(source.get(), 2, 1, dc), 1);
    ASSERT_EQ(FreeImage_GetColorsUsed(canvas.header.get()), 16u);
    // Compares whole entries, 16 of 4 bytes each, so the grey ramp must not have been written over
    // a 4-bit palette.
    EXPECT_EQ(std::memcmp(canvas.palette, FreeImage_GetPalette(fresh.get()), 16 * sizeof(RGBQUAD)),
              0);
}

TEST_F(CanvasInDC, SixteenBitCanvasTakesTheSourcesMasks) {
    for (const DWORD green : {DWORD{FI16_555_GREEN_MASK}, DWORD{FI16_565_GREEN_MASK}}) {
        const DWORD red = green == FI16_555_GREEN_MASK ? FI16_555_RED_MASK : FI16_565_RED_MASK;
        // The blue mask is the same in both layouts, so one constant serves for the two rounds.
        BitmapHandle source = Sixteen(2, red, green, FI16_565_BLUE_MASK);
        Canvas canvas;
        ASSERT_EQ(canvas.Build(source.get(), 2, 1, dc), 1);
        EXPECT_EQ(canvas.infoHeader->biCompression, BI_BITFIELDS);
        DWORD masks[3] = {};
        // With BI_BITFIELDS the three colour masks lie directly behind the header, in the order
        // red, green, blue.
        std::memcpy(masks, reinterpret_cast<const BYTE*>(canvas.info) + sizeof(BITMAPINFOHEADER),
                    sizeof(masks));
        EXPECT_EQ(masks[0], red);
        EXPECT_EQ(masks[1], green);
        EXPECT_EQ(masks[2], DWORD{FI16_565_BLUE_MASK});
        // The DC outlives each round's canvas. Without this release the next canvas would find the
        // old one's bitmap selected and take it for the DC's own object.
        canvas.ReleaseBitmap(dc);
    }
}

struct FillCase {
    const char* name;
    // A function and not a bitmap, so the picture is made when the test runs and not when the
    // table is built.
    BitmapHandle (*source)();
    unsigned width;
    unsigned height;
    // Bytes in a row, rounded up to a multiple of four: 101 pixels of 3 bytes take 303, so the
    // stride is 304.
    std::size_t stride;
    std::vector<BYTE> pixel;  // every pixel's bytes; the row padding stays zero
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class CanvasBackground : public CanvasInDC, public ::testing::WithParamInterface<FillCase> {};

TEST_P(CanvasBackground, FillsEveryPixelOfEveryStride) {
    const FillCase& c = GetParam();
    BitmapHandle source = c.source();
    Canvas canvas;
    ASSERT_EQ(canvas.Build(source.get(), c.width, c.height, dc), 1);

    // Starts as zeros so that the padding is checked too. In the 101-pixel case the last pixel of
    // the second row begins at 304 + 100 * 3 = 604, and byte 607 has to stay zero.
    std::vector<BYTE> expected(c.stride * c.height, 0);
    for (unsigned y = 0; y < c.height; ++y) {
        for (unsigned x = 0; x < c.width; ++x) {
            std::copy(c.pixel.begin(), c.pixel.end(),
                      expected.begin() + y * c.stride + x * c.pixel.size());
        }
    }
    EXPECT_EQ(std::vector<BYTE>(canvas.bits, canvas.bits + expected.size()), expected);
}

// The fill is grey 160 in each depth. In 5-6-5 it becomes 20, 40, 20, packed as 0xA514 and stored
// low byte first as 0x14, 0xA5. In 5-5-5 it becomes 20, 20, 20, packed as 0x5294. The fourth byte
// of a 32-bit pixel stays 0.
INSTANTIATE_TEST_SUITE_P(
    Depths, CanvasBackground,
    ::testing::Values(
        FillCase{"Grey50", [] { return MakePicture(1, 1, 8); }, 50, 3, 52, {160}},
        FillCase{"Mono50", [] { return MakePicture(1, 1, 1); }, 50, 2, 52, {160}},
        FillCase{
            "Colour101", [] { return MakePicture(1, 1, 24); }, 101, 2, 304, {0xA0, 0xA0, 0xA0}},
        FillCase{
            "Quads3", [] { return MakePicture(1, 1, 32); }, 3, 2, 12, {0xA0, 0xA0, 0xA0, 0x00}},
        FillCase{
            "FiveSixFive3",
            [] { return Sixteen(1, FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK); },
            3,
            2,
            8,
            {0x14, 0xA5}},
        FillCase{
            "FiveFiveFive3",
            [] { return Sixteen(1, FI16_555_RED_MASK, FI16_555_GREEN_MASK, FI16_555_BLUE_MASK); },
            3,
            2,
            8,
            {0x94, 0x52}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasInDC, ReleaseGivesTheDCItsObjectBack) {
    BitmapHandle source = MakePicture(2, 2, 8);
    Canvas canvas;
    ASSERT_EQ(canvas.Build(source.get(), 4, 4, dc), 1);
    // Copied now, because the canvas forgets the handle on release and the test still has to ask
    // whether the bitmap is gone.
    const HGDIOBJ section = canvas.bitmap.GetSafeHandle();

    canvas.ReleaseBitmap(dc);
    EXPECT_EQ(Selected(), own);
    EXPECT_FALSE(Alive(section));
    EXPECT_EQ(canvas.bitmap.GetSafeHandle(), nullptr);
    EXPECT_EQ(canvas.previousObject, nullptr);
    EXPECT_EQ(canvas.bits, nullptr);
    EXPECT_NE(canvas.header, nullptr);

    canvas.UnloadHeader();
    EXPECT_EQ(canvas.header, nullptr);
    EXPECT_EQ(canvas.info, nullptr);
    EXPECT_EQ(canvas.palette, nullptr);
    // A second release finds no bitmap and no previous object, and must leave the DC as it is.
    canvas.ReleaseBitmap(dc);
    EXPECT_EQ(Selected(), own);
}

// A scaler that fails leaves the grey canvas in the DC; only its header bitmap goes.
TEST_F(CanvasInDC, UnloadingTheHeaderKeepsTheCanvasSelected) {
    BitmapHandle source = MakePicture(2, 2, 24);
    Canvas canvas;
    ASSERT_EQ(canvas.Build(source.get(), 4, 4, dc), 1);
    canvas.UnloadHeader();
    EXPECT_EQ(Selected(), canvas.bitmap.GetSafeHandle());
    // The DC's first object is still on record, so a later ReleaseBitmap can put it back.
    EXPECT_EQ(canvas.previousObject, own);
}

TEST_F(CanvasInDC, RebuildingReplacesTheOldCanvas) {
    BitmapHandle first = MakePicture(2, 2, 8);
    BitmapHandle second = MakePicture(2, 2, 24);
    Canvas canvas;
    ASSERT_EQ(canvas.Build(first.get(), 4, 2, dc), 1);
    const HGDIOBJ oldSection = canvas.bitmap.GetSafeHandle();

    ASSERT_EQ(canvas.Build(second.get(), 5, 3, dc), 1);
    EXPECT_FALSE(Alive(oldSection));
    // Still the DC's first object and not the old section: the old canvas has to leave the DC
    // before the new one is selected, or its deleted handle would be recorded here.
    EXPECT_EQ(canvas.previousObject, own);
    EXPECT_EQ(Selected(), canvas.bitmap.GetSafeHandle());
    EXPECT_EQ(canvas.infoHeader->biBitCount, 24);
    EXPECT_EQ(canvas.width, 5u);
    EXPECT_EQ(canvas.height, 3u);
    // A 24-bit canvas has no colour table, so the pointer from the earlier 8-bit build must not
    // survive.
    EXPECT_EQ(canvas.palette, nullptr);

    canvas.ReleaseBitmap(dc);
    EXPECT_EQ(Selected(), own);
}

// The region canvas starts as a 1 × 1 bitmap of the worker's, which the first region render
// replaces like any earlier canvas.
TEST_F(CanvasInDC, ReplacesABitmapSelectedBeforeTheFirstBuild) {
    Canvas canvas;
    ASSERT_TRUE(canvas.bitmap.CreateCompatibleBitmap(&dc, 1, 1));
    const HGDIOBJ placeholder = canvas.bitmap.GetSafeHandle();
    // Select records the object it replaces, just as Build does, so the build below can release
    // the placeholder in the usual way.
    canvas.Select(dc);
    EXPECT_EQ(canvas.previousObject, own);
    EXPECT_EQ(Selected(), placeholder);

    BitmapHandle source = MakePicture(2, 2, 8);
    ASSERT_EQ(canvas.Build(source.get(), 4, 4, dc), 1);
    EXPECT_FALSE(Alive(placeholder));
    EXPECT_EQ(canvas.previousObject, own);
}

// The header bitmap stays until the next build of its kind unloads it.
TEST_F(CanvasInDC, WithoutADIBSectionOnlyTheHeaderIsLeft) {
    BitmapHandle source = MakePicture(2, 2, 8);
    Canvas canvas;
    ASSERT_EQ(canvas.Build(source.get(), 4, 4, dc), 1);
    // A width of 0 allows no DIB section. The earlier canvas has already been released by then, so
    // the DC ends up with its own object and not with the old picture.
    EXPECT_EQ(canvas.Build(source.get(), 0, 4, dc), 0);
    EXPECT_NE(canvas.header, nullptr);
    EXPECT_EQ(canvas.bitmap.GetSafeHandle(), nullptr);
    EXPECT_EQ(canvas.bits, nullptr);
    EXPECT_EQ(canvas.previousObject, nullptr);
    EXPECT_EQ(canvas.width, 0u);
    EXPECT_EQ(Selected(), own);

    // A failed build leaves nothing that stops the next one from succeeding.
    EXPECT_EQ(canvas.Build(source.get(), 4, 4, dc), 1);
}

TEST_F(CanvasInDC, ADCThatTakesNoBitmapFailsTheBuild) {
    BitmapHandle source = MakePicture(2, 2, 8);
    // Never created, so it has no device context behind it and nothing can be selected into it.
    CDC none;
    Canvas canvas;
    EXPECT_EQ(canvas.Build(source.get(), 4, 4, none), 0);
    EXPECT_NE(canvas.header, nullptr);
    EXPECT_EQ(canvas.previousObject, nullptr);
    const HGDIOBJ section = canvas.bitmap.GetSafeHandle();
    ASSERT_NE(section, nullptr);
    // The section was made but never selected, so there is no previous object to restore; the
    // release still has to delete the bitmap.
    canvas.ReleaseBitmap(none);
    EXPECT_FALSE(Alive(section));
}

// The frame render builds on the worker's thread and the region render on the GUI thread;
// apart from their DCs and canvases they share only the table of GDI objects.
TEST(Canvas, TwoThreadsBuildInTheirOwnDCsAtOnce) {
    BitmapHandle source = MakePicture(4, 4, 8);
    auto render = [&source](unsigned width) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        Canvas canvas;
        // Each round replaces the canvas of the round before, so both threads keep creating and
        // deleting bitmaps while the other does the same.
        for (int i = 0; i < 200; ++i) {
            EXPECT_EQ(canvas.Build(source.get(), width, 3, dc), 1);
        }
        // The last pixel of the first stored row, one byte per pixel, still has the grey fill.
        EXPECT_EQ(canvas.bits[width - 1], 160);
        canvas.ReleaseBitmap(dc);
    };
    std::thread worker(render, 5u);
    render(7u);
    // Both threads read the same source, so the worker has to finish before source is destroyed at
    // the end of the test.
    worker.join();
}

}  // namespace
