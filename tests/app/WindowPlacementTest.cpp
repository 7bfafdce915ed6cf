/*
 * Checks where the main window is placed, first as plain arithmetic and then in the running
 * viewer. The table gives PlaceMainWindow a work area, a frame size and perhaps an earlier
 * placement, and compares the result field by field. The viewer tests move the window, stop and
 * restart the viewer, and look at the geometry it comes back with.
 */
#include "app/WindowPlacement.h"

#include "ViewerFixture.h"

#include <QScreen>

namespace {

// A work area of 1920 x 1050 below a 30-pixel panel; the frame adds 2 across and 26 down.
const RECT kWorkArea = {0, 30, 1920, 1080};
constexpr SIZE kFrame = {2, 26};

struct PlacementRow {
    const char* name;
    // Empty when there is no earlier placement. Widths and heights leave the frame out, so 800
    // here takes 802 pixels of screen.
    std::optional<WindowPlacement> left;
    WindowPlacement expected;
};

class PlaceMainWindowTest : public testing::TestWithParam<PlacementRow> {};

TEST_P(PlaceMainWindowTest, KeepsTheWholeWindowInsideTheWorkArea) {
    const PlacementRow& row = GetParam();
    const WindowPlacement placed = PlaceMainWindow(kWorkArea, row.left, kFrame);
    EXPECT_EQ(placed.x, row.expected.x);
    EXPECT_EQ(placed.y, row.expected.y);
    EXPECT_EQ(placed.width, row.expected.width);
    EXPECT_EQ(placed.height, row.expected.height);
    EXPECT_EQ(placed.maximized, row.expected.maximized);
}

// Past the bottom right, the window moves back by its size and frame: x = 1920 - 800 - 2 = 1118, y
// = 1080 - 600 - 26 = 454. One that is too large shrinks to 1920 - 2 by 1050 - 26. One that is too
// small gets the first-run place but keeps its own maximized flag.
INSTANTIATE_TEST_SUITE_P(
    Rows, PlaceMainWindowTest,
    testing::Values(
        // Three quarters of the work area in its middle: (1920 - 1440 - 2) / 2, 30 + (1050 -
        // 787 - 26) / 2.
        PlacementRow{"FirstRun", std::nullopt, {239, 148, 1440, 787, true}},
        PlacementRow{"WhereTheUserLeftIt",
                     WindowPlacement{100, 200, 800, 600, false},
                     {100, 200, 800, 600, false}},
        // The title bar above the top edge comes down below the panel.
        PlacementRow{
            "AboveTheTopEdge", WindowPlacement{-8, -19, 800, 600, false}, {0, 30, 800, 600, false}},
        PlacementRow{"PastTheBottomRight",
                     WindowPlacement{1500, 900, 800, 600, false},
                     {1118, 454, 800, 600, false}},
        PlacementRow{"LargerThanTheWorkArea",
                     WindowPlacement{-10, 0, 4000, 3000, true},
                     {0, 30, 1918, 1024, true}},
        PlacementRow{
            "TooSmallToUse", WindowPlacement{0, 0, 10, 10, false}, {239, 148, 1440, 787, false}}),
    [](const testing::TestParamInfo<PlacementRow>& info) { return info.param.name; });

using ViewerPlacement = ViewerFixture;

TEST_F(ViewerPlacement, AnUnMaximisedWindowComesBackWhereItWasLeft) {
    frame->showNormal();
    frame->resize(700, 500);
    frame->move(60, 40);
    QTest::qWait(20);
    const QRect left = frame->geometry();
    StopViewer();
    StartViewer();
    EXPECT_FALSE(frame->isMaximized());
    // Size and place are compared through different rectangles because resize sets the size
    // without the frame, while move places the frame's corner.
    EXPECT_EQ(frame->geometry().size(), left.size());
    EXPECT_EQ(frame->frameGeometry().topLeft(), QPoint(60, 40));

    frame->showMaximized();
    QTest::qWait(20);
    StopViewer();
    StartViewer();
    EXPECT_TRUE(frame->isMaximized());
    // Its restored place is still the one the user gave it.
    EXPECT_EQ(frame->normalGeometry().size(), left.size());
}

TEST_F(ViewerPlacement, TheRestoredWindowStartsInsideTheWorkArea) {
    frame->showNormal();
    QTest::qWait(20);
    const QRect area = frame->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(frame->frameGeometry().topLeft()));
    // geometry leaves the frame out, so these two lines compare only the inner size with the work
    // area.
    EXPECT_LE(frame->geometry().width(), area.width());
    EXPECT_LE(frame->geometry().height(), area.height());
}

}  // namespace
