/*
 * Checks the state a memory DC keeps: its selected bitmap and brush, its viewport origin, and the
 * lifetime of the objects it holds. SelectObject doubles as the probe, because it returns the
 * handle it replaces, or null when it refuses. Whether a handle still exists is tested by
 * attaching it to a fresh wrapper, which fails once it is deleted.
 */
#include "platform/gdi/Brush.h"
#include "support/DibFixture.h"

#include <gtest/gtest.h>

namespace {

// The caller owns the returned handle, and the tests hand it to a CBitmap at once. Pass bits to
// get the address of the pixels.
HBITMAP Section(LONG width, LONG height, WORD bpp, void** bits = nullptr) {
    DibInfo info(width, height, bpp);
    if (bpp <= 8) {
        info.Greys();
    }
    return CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, bits, nullptr, 0);
}

class MemoryDC : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so every test may rely on having a
    // DC.
    void SetUp() override { ASSERT_TRUE(dc.CreateCompatibleDC(nullptr)); }
    CDC dc;
};

TEST_F(MemoryDC, StartsWithAOnePixelBitmapAtOriginZero) {
    RECT clip{};
    EXPECT_EQ(dc.GetClipBox(&clip), SIMPLEREGION);
    EXPECT_EQ(CRect(clip), CRect(0, 0, 1, 1));
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(0, 0));
}

TEST_F(MemoryDC, ClipBoxIsTheBitmapInLogicalCoordinates) {
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(Section(4, 3, 24)));
    dc.SelectObject(&bitmap);
    EXPECT_EQ(dc.SetViewportOrg(-2, -1), CPoint(0, 0));
    // The call returns the previous origin, so repeating it reads back what the first call stored.
    EXPECT_EQ(dc.SetViewportOrg(-2, -1), CPoint(-2, -1));
    RECT clip{};
    dc.GetClipBox(&clip);
    // Logical is device minus origin: (0, 0) to (4, 3) becomes (2, 1) to (6, 4).
    EXPECT_EQ(CRect(clip), CRect(2, 1, 6, 4));
}

TEST_F(MemoryDC, SelectObjectGivesBackWhatWasSelectedBefore) {
    CBitmap first, second;
    ASSERT_TRUE(first.Attach(Section(1, 1, 24)));
    ASSERT_TRUE(second.Attach(Section(1, 1, 24)));
    CBrush brush;
    ASSERT_TRUE(brush.CreateSolidBrush(RGB(1, 2, 3)));

    const HGDIOBJ own = dc.SelectObject(&first);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(dc.SelectObject(&second), first.GetSafeHandle());
    // A brush replaces the brush, not the bitmap.
    const HGDIOBJ ownBrush = dc.SelectObject(&brush);
    ASSERT_NE(ownBrush, nullptr);
    EXPECT_NE(ownBrush, own);
    // The kind of object behind the handle decides which slot is replaced, so the bitmap and the
    // brush can be put back in either order.
    EXPECT_EQ(dc.SelectObject(own), second.GetSafeHandle());
    EXPECT_EQ(dc.SelectObject(ownBrush), brush.GetSafeHandle());
    EXPECT_EQ(dc.SelectObject(&first), own);
}

TEST_F(MemoryDC, ABitmapIsInOneDCAtATime) {
    CDC other;
    ASSERT_TRUE(other.CreateCompatibleDC(nullptr));
    CBitmap bitmap, probe;
    ASSERT_TRUE(bitmap.Attach(Section(1, 1, 24)));
    ASSERT_TRUE(probe.Attach(Section(1, 1, 24)));
    const HGDIOBJ own = dc.SelectObject(&bitmap);

    EXPECT_EQ(other.SelectObject(&bitmap), nullptr);
    // Selecting the probe returns the current bitmap, which shows that the refused call changed
    // nothing.
    const HGDIOBJ otherOwn = other.SelectObject(&probe);  // still its own bitmap
    other.SelectObject(otherOwn);
    EXPECT_NE(otherOwn, bitmap.GetSafeHandle());

    // The bitmap must leave the first DC before the second one accepts it.
    dc.SelectObject(own);
    EXPECT_EQ(other.SelectObject(&bitmap), otherOwn);
}

// The DC keeps drawing into the pixels it holds; the handle is gone at once, and the pixels
// go when the DC lets them go (the sanitizer build sees any use after that).
TEST_F(MemoryDC, DeletingASelectedBitmapLeavesNothingDangling) {
    void* bits = nullptr;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(Section(2, 1, 8, &bits)));
    const HGDIOBJ handle = bitmap.GetSafeHandle();
    const HGDIOBJ own = dc.SelectObject(&bitmap);

    EXPECT_TRUE(bitmap.DeleteObject());
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
    dc.FillSolidRect(0, 0, 2, 1, RGB(7, 7, 7));
    // bits stays valid after DeleteObject only because the DC still has the bitmap selected.
    EXPECT_EQ(static_cast<BYTE*>(bits)[1], 7);

    CBitmap stale;
    EXPECT_FALSE(stale.Attach(handle));
    CDC other;
    ASSERT_TRUE(other.CreateCompatibleDC(nullptr));
    EXPECT_EQ(other.SelectObject(handle), nullptr);
    // The DC still reports the old handle when the bitmap is replaced, but that handle can no
    // longer be selected anywhere.
    EXPECT_EQ(dc.SelectObject(own), handle);
    EXPECT_EQ(dc.SelectObject(handle), nullptr);
}

TEST_F(MemoryDC, DeleteDCReleasesWhatItHeld) {
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(Section(2, 1, 8)));
    dc.SelectObject(&bitmap);
    CBitmap deleted;
    ASSERT_TRUE(deleted.Attach(Section(2, 1, 8)));
    CDC other;
    ASSERT_TRUE(other.CreateCompatibleDC(nullptr));
    other.SelectObject(&deleted);
    deleted.DeleteObject();

    const HDC handle = other.GetSafeHdc();
    EXPECT_TRUE(other.DeleteDC());
    EXPECT_EQ(other.GetSafeHdc(), nullptr);
    EXPECT_FALSE(other.Attach(handle));
    EXPECT_TRUE(dc.DeleteDC());
    CDC third;
    ASSERT_TRUE(third.CreateCompatibleDC(nullptr));
    // Selecting succeeds only because deleting the first DC ended its hold on the bitmap.
    EXPECT_NE(third.SelectObject(&bitmap), nullptr);
}

TEST_F(MemoryDC, ItsOwnObjectsCannotBeDeleted) {
    CBitmap probe;
    ASSERT_TRUE(probe.Attach(Section(1, 1, 24)));
    // Swapping in the probe is the way to learn the handle of the DC's own bitmap.
    const HGDIOBJ own = dc.SelectObject(&probe);
    CGdiObject holder;
    ASSERT_TRUE(holder.Attach(own));
    EXPECT_FALSE(holder.DeleteObject());
    // The bitmap is still usable after the refused deletion.
    EXPECT_EQ(dc.SelectObject(own), probe.GetSafeHandle());
}

// The display worker draws through its own CDC on the view's DC.
TEST_F(MemoryDC, TwoCDCsOnOneDCShareItsState) {
    CDC worker;
    ASSERT_TRUE(worker.Attach(dc.GetSafeHdc()));
    EXPECT_FALSE(worker.Attach(dc.GetSafeHdc()));
    worker.SetViewportOrg(-3, -4);
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(-3, -4));
    // Without Detach, the worker's destructor would delete the DC that the fixture still holds.
    EXPECT_EQ(worker.Detach(), dc.GetSafeHdc());
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(-3, -4));
}

TEST(CDC, DeletesTheDCItHoldsWhenDestroyed) {
    HDC handle = nullptr;
    {
        CDC held;
        ASSERT_TRUE(held.CreateCompatibleDC(nullptr));
        handle = held.GetSafeHdc();
        // A CDC that already holds a DC refuses to create another, so the first handle is not
        // lost.
        EXPECT_FALSE(held.CreateCompatibleDC(nullptr));
    }
    CDC other;
    EXPECT_FALSE(other.Attach(handle));
}

TEST(CDC, WithoutADCDoesNothing) {
    CDC none;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(Section(1, 1, 8)));
    RECT clip{};
    EXPECT_EQ(none.SelectObject(&bitmap), nullptr);
    EXPECT_EQ(none.GetClipBox(&clip), RGN_ERROR);
    // With no DC there is no earlier origin to report, so the result is (0, 0).
    EXPECT_EQ(none.SetViewportOrg(1, 1), CPoint(0, 0));
    EXPECT_FALSE(none.PatBlt(0, 0, 1, 1, PATCOPY));
    EXPECT_FALSE(none.DeleteDC());
}

}  // namespace
