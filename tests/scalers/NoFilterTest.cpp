/*
 * Instantiates the parameterised AreaScalerTest suite for a single value, kNoFilter.
 */
#include "tests/scalers/AreaHarness.h"

INSTANTIATE_TEST_SUITE_P(NoFilter, AreaScalerTest, testing::Values(kNoFilter));
