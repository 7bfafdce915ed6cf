/*
 * Sets the two scroll bar sizes, reads them back, and expects 0 for an index that was not set
 * here.
 */
#include "platform/gdi/SystemMetrics.h"

#include <gtest/gtest.h>

TEST(SystemMetrics, ScrollBarsKeepWhatWasSet) {
    SetSystemMetric(SM_CXVSCROLL, 15);
    SetSystemMetric(SM_CYHSCROLL, 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 15);
    EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(12345), 0);
    // Both sizes are left at 17 for whatever reads them next.
    SetSystemMetric(SM_CXVSCROLL, 17);
    SetSystemMetric(SM_CYHSCROLL, 17);
}
