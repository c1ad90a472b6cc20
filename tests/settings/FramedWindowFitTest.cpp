/*
 * Checks framedInside, which places a window's inner rectangle so that the rectangle plus its
 * frame margins lies within the available screen area. It moves the window only as far as needed,
 * grows it back to the wanted size, and never goes below the minimum. The cases share one frame,
 * one area and one minimum. Each fitted result is checked against its expected rectangle and, with
 * the frame added, for lying inside the area.
 */
#include "settings/FramedWindowFit.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A title bar of 20 pixels and borders of 1 (top, 5 below), as a small
// window manager draws them, on a 1366x768 screen with a 40-pixel panel at
// the bottom.
const QMargins kFrame(1, 20, 1, 5);
// 728 rows is the 768-pixel screen less the 40-pixel panel.
const QRect kAvailable(0, 0, 1366, 728);
const QSize kMinimum(900, 500);

TEST(FramedWindowFit, TheFrameStandsInsideTheAvailableArea)
{
    struct Case {
        const char* name;
        QRect inner;
        QSize wanted;
        QRect fitted;
    };
    // Worked: an oversized window fits at 1366 - 1 - 1 = 1364 wide and 728 - 20 - 5 = 703 high, at
    // (1, 20), so its frame starts at the area's corner. A frame over the bottom reaches 200 + 600
    // + 5 = 805 > 728, so the top becomes 728 - 5 - 600 = 123. Over the right edge, the left
    // becomes 1366 - 1 - 1000 = 365.
    const Case cases[] = {
        {"larger than the screen: as large as the area less the frame, at its top left",
         {0, 0, 1500, 900},
         {1500, 900},
         {1, 20, 1364, 703}},
        {"the screen's own size", {0, 0, 1366, 768}, {1366, 768}, {1, 20, 1364, 703}},
        {"small enough, in place: left alone", {100, 100, 1000, 600}, {1000, 600}, {100, 100, 1000, 600}},
        {"small enough, its frame over the bottom: moved up only as far as it must",
         {100, 200, 1000, 600},
         {1000, 600},
         {100, 123, 1000, 600}},
        {"small enough, its title bar above the top: moved down",
         {300, 5, 1000, 600},
         {1000, 600},
         {300, 20, 1000, 600}},
        {"over the right edge: moved left", {500, 100, 1000, 600}, {1000, 600}, {365, 100, 1000, 600}},
        {"smaller than it wants: grows back to what it wants", {1, 20, 950, 550}, {1000, 600}, {1, 20, 1000, 600}},
        {"wanting less than its minimum: the minimum", {1, 20, 950, 550}, {800, 400}, {1, 20, 900, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect fitted = framedInside(c.inner, c.wanted, kMinimum, kFrame, kAvailable);
        EXPECT_EQ(fitted, c.fitted);
        EXPECT_TRUE(kAvailable.contains(fitted.marginsAdded(kFrame)));
    }
}

TEST(FramedWindowFit, AMinimumLargerThanTheAreaStandsAtItsTopLeft)
{
    // A 1400x800 minimum exceeds the area, so the minimum is kept and the frame is pinned at the
    // top left, overhanging right and bottom. The containment check of the test above would not
    // hold here.
    EXPECT_EQ(framedInside({50, 50, 400, 300}, {2000, 1000}, {1400, 800}, kFrame, kAvailable), QRect(1, 20, 1400, 800));
}

TEST(FramedWindowFit, NoWindowManagerNoFrame)
{
    // With empty margins the fitted window fills the available area exactly.
    EXPECT_EQ(framedInside({0, 0, 1500, 900}, {1500, 900}, kMinimum, {}, kAvailable), kAvailable);
}

} // namespace
} // namespace quorvel
