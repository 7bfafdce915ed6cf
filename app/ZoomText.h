// The zoom pane's text for a zoom divisor: "Zoom = ", 100 / divisor with seven significant
// digits, " %".
#pragma once

#include <string>

// Seven significant digits: fixed notation for decimal exponents −1 to 6, otherwise one
// digit, the point, the digits and a signed three-digit exponent; trailing zeros after the
// point dropped, the point kept ("100.", "90.90909", "2.e-002").
std::string SevenDigits(double value);

std::string ZoomText(float divisor);
