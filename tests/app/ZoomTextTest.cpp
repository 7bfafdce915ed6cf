/*
 * Checks the text made from a zoom divisor: 100 / divisor as a percentage, in fixed or exponent
 * notation depending on its size.
 */
#include "app/ZoomText.h"

#include <gtest/gtest.h>

namespace {

struct ZoomRow {
    const char* name;
    float divisor;
    const char* text;
};

class ZoomTextTest : public testing::TestWithParam<ZoomRow> {};

TEST_P(ZoomTextTest, FormatsOneHundredOverTheDivisorInSevenDigits) {
    EXPECT_EQ(ZoomText(GetParam().divisor), GetParam().text);
}

// 0.1f is slightly more than a tenth, so its quotient is about 999.99999 and becomes 1000 only
// when rounded to seven digits. 0.5 and 1000000 stay fixed, while 0.02 and 10000000 take an
// exponent.
INSTANTIATE_TEST_SUITE_P(
    Divisors, ZoomTextTest,
    testing::Values(ZoomRow{"OwnSize", 1.0f, "Zoom = 100. %"},
                    ZoomRow{"TwoAndAHalf", 2.5f, "Zoom = 40. %"},
                    ZoomRow{"SingleEleven", 1.1f, "Zoom = 90.90909 %"},
                    ZoomRow{"SmallPercentInExponent", 5000.0f, "Zoom = 2.e-002 %"},
                    ZoomRow{"ExponentMinusOneStaysFixed", 200.0f, "Zoom = 0.5 %"},
                    ZoomRow{"EnlargedTwice", 0.5f, "Zoom = 200. %"},
                    ZoomRow{"SevenDigitsBeforeThePointHaveNone", 0.0001f, "Zoom = 1000000 %"},
                    ZoomRow{"LargePercentInExponent", 0.00001f, "Zoom = 1.e+007 %"},
                    ZoomRow{"RoundedUpToAWholeThousand", 0.1f, "Zoom = 1000. %"}),
    [](const testing::TestParamInfo<ZoomRow>& info) { return info.param.name; });

}  // namespace
