/*
 * Builds a Qt menu bar and works on it through CMenu, with items addressed by position or by
 * command. Positions start at 0 and count separators and popups. Calls that change an item return
 * its earlier state, so the tests check each change through the following call.
 */
#include "platform/ui/Menu.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

class MenuByPosition : public testing::Test {
  protected:
    // File holds Open, a separator and Exit; View holds Fit, a separator and the popup Modes,
    // which is therefore at position 2.
    void SetUp() override {
        QMenu* file = bar.addMenu("&File");
        SetCommandId(file->addAction("Open"), 10);
        file->addSeparator();
        SetCommandId(file->addAction("Exit"), 11);
        QMenu* view = bar.addMenu("&View");
        SetCommandId(view->addAction("Fit"), 20);
        view->addSeparator();
        QMenu* modes = view->addMenu("Modes");
        SetCommandId(modes->addAction("One"), 30);
        SetCommandId(modes->addAction("Two"), 31);
    }
    QMenuBar bar;
    // Refers to bar, so it must be declared after it.
    CMenu menu{&bar};
};

TEST_F(MenuByPosition, CountsSeparatorsAndReachesPopupsByPosition) {
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetMenuItemCount(), 3);
    EXPECT_EQ(file->GetMenuItemID(0), 10);
    // A separator has the ID 0, whereas a popup, checked further down, gives -1.
    EXPECT_EQ(file->GetMenuItemID(1), 0);
    EXPECT_EQ(file->GetMenuItemID(2), 11);
    EXPECT_EQ(file->GetSubMenu(0), nullptr);
    CMenu* modes = menu.GetSubMenu(1)->GetSubMenu(2);
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->GetMenuString(1, MF_BYPOSITION), "Two");
    EXPECT_EQ(menu.GetSubMenu(1)->GetMenuItemID(2), -1);
    // Asking twice yields the same object, so callers may compare the pointers.
    EXPECT_EQ(menu.GetSubMenu(1), menu.GetSubMenu(1));
}

TEST_F(MenuByPosition, GreysAPopupSoThatItCannotOpen) {
    CMenu* view = menu.GetSubMenu(1);
    EXPECT_EQ(view->EnableMenuItem(2, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(view->GetMenuState(2, MF_BYPOSITION), MF_GRAYED | MF_POPUP);
    EXPECT_EQ(view->EnableMenuItem(2, MF_BYPOSITION | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(view->GetMenuState(2, MF_BYPOSITION), MF_ENABLED | MF_POPUP);
    // Position 9 is past the end, which is reported as -1 in unsigned form.
    EXPECT_EQ(view->EnableMenuItem(9, MF_BYPOSITION), static_cast<UINT>(-1));
}

TEST_F(MenuByPosition, ChecksAndUnchecksByPositionOrByCommand) {
    CMenu* modes = menu.GetSubMenu(1)->GetSubMenu(2);
    EXPECT_EQ(modes->CheckMenuItem(1, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
    // Command 31 is the item at position 1, so a check set one way is seen the other way.
    EXPECT_EQ(modes->GetMenuState(31, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(modes->CheckMenuItem(31, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(modes->GetMenuState(1, MF_BYPOSITION), MF_ENABLED);
    EXPECT_EQ(modes->CheckMenuItem(99, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
}

}  // namespace
