/*
 * Instantiates the parameterised AreaScalerTest suite for a single value, kLinear.
 */
#include "tests/scalers/AreaHarness.h"

INSTANTIATE_TEST_SUITE_P(Linear, AreaScalerTest, testing::Values(kLinear));
