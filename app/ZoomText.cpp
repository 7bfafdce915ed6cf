/*
 * Writes a zoom divisor as a percentage: SevenDigits rounds the quotient first, then picks the
 * notation, and trims trailing zeros in either one.
 */
#include "app/ZoomText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string WithoutTrailingZeros(std::string digits) {
    // Without a point the zeros count: 1000000 would shrink to "1".
    if (digits.find('.') != std::string::npos) {
        digits.erase(digits.find_last_not_of('0') + 1);
    }
    return digits;
}

}  // namespace

std::string SevenDigits(double value) {
    char scientific[32];
    std::snprintf(scientific, sizeof scientific, "%.6e", value);
    // The exponent after rounding to seven digits decides the notation.
    const char* e = std::strchr(scientific, 'e');
    const int exponent = std::atoi(e + 1);
    if (exponent >= -1 && exponent <= 6) {
        char fixed[64];
        // Seven digits less the exponent + 1 before the point: exponent 1 leaves five decimals, as
        // in 90.90909.
        std::snprintf(fixed, sizeof fixed, "%.*f", 6 - exponent, value);
        return WithoutTrailingZeros(fixed);
    }
    char exponentDigits[16];
    std::snprintf(exponentDigits, sizeof exponentDigits, "e%c%03d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    // Trimmed before the exponent is added, or e+010 would lose its last zero.
    return WithoutTrailingZeros(std::string(scientific, static_cast<std::size_t>(e - scientific))) +
           exponentDigits;
}

std::string ZoomText(float divisor) {
    return "Zoom = " + SevenDigits(100.0 / static_cast<double>(divisor)) + " %";
}
