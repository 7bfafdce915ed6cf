/*
 * Checks who owns a bitmap handle and which format a compatible bitmap gets. A handle's life is
 * probed by attaching it, since Attach refuses a deleted one, and a format is probed by filling
 * pixels and copying them to a 24-bit screen.
 */
#include "support/DibFixture.h"

#include <gtest/gtest.h>

namespace {

HBITMAP Section() {
    return CreateDIBSection(nullptr, DibInfo(1, 1, 24).Get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
}

TEST(CBitmap, DeletesWhatItHoldsUnlessDetached) {
    HBITMAP deleted = Section();
    HBITMAP kept = Section();
    {
        CBitmap first, second;
        ASSERT_TRUE(first.Attach(deleted));
        // An object that already holds a handle refuses another, so the first is not lost.
        EXPECT_FALSE(first.Attach(kept));
        ASSERT_TRUE(second.Attach(kept));
        // Detach gives up ownership, so the handle outlives this scope while the attached one goes
        // with its CBitmap.
        EXPECT_EQ(second.Detach(), kept);
    }
    CBitmap probe;
    EXPECT_FALSE(probe.Attach(deleted));
    EXPECT_TRUE(probe.Attach(kept));
    EXPECT_TRUE(probe.DeleteObject());
    EXPECT_FALSE(probe.DeleteObject());
}

TEST(CBitmap, CompatibleWithANewDCIsMonochrome) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 2, 1));
    EXPECT_FALSE(bitmap.CreateCompatibleBitmap(&dc, 2, 1));
    dc.SelectObject(&bitmap);
    // With only black and white to choose from, 144 is nearer to white and 100 nearer to black.
    dc.FillSolidRect(0, 0, 1, 1, RGB(144, 144, 144));
    dc.FillSolidRect(1, 0, 1, 1, RGB(100, 100, 100));

    DibDC screen(DibInfo(2, 1, 24));
    screen.dc.BitBlt(0, 0, 2, 1, &dc, 0, 0, SRCCOPY);
    EXPECT_EQ(screen.Bytes(6), (std::vector<BYTE>{255, 255, 255, 0, 0, 0}));
}

TEST(CBitmap, CompatibleBitmapTakesTheSelectedBitmapsFormat) {
    DibInfo info(1, 1, 8);
    DibDC source(info.Colours({Quad(0, 0, 0), Quad(10, 20, 30)}));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&source.dc, 3, 1));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.SelectObject(&bitmap);
    // The nearest entry is (10, 20, 30); reading that colour back shows that the palette came
    // along with the depth.
    dc.FillSolidRect(0, 0, 3, 1, RGB(12, 18, 33));

    DibDC screen(DibInfo(3, 1, 24));
    screen.dc.BitBlt(0, 0, 3, 1, &dc, 0, 0, SRCCOPY);
    EXPECT_EQ(screen.Bytes(9), (std::vector<BYTE>{30, 20, 10, 30, 20, 10, 30, 20, 10}));
}

TEST(CBitmap, CompatibleBitmapNeedsADCAndAPositiveSize) {
    CDC none;
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.CreateCompatibleBitmap(&none, 1, 1));
    EXPECT_FALSE(bitmap.CreateCompatibleBitmap(nullptr, 1, 1));
    EXPECT_FALSE(bitmap.CreateCompatibleBitmap(&dc, 0, 1));
    EXPECT_FALSE(bitmap.CreateCompatibleBitmap(&dc, 1, -1));
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
}

}  // namespace
