/*
 * Compares two byte pictures and, on a mismatch, writes a hex view of the area that differs. One
 * pass over the bytes counts the differences and grows a rectangle around them. The rectangle is
 * then cut to a size that can be read, and its rows are printed from the top down, actual beside
 * expected. Pictures of unequal size fail at once, so the pass can index both alike.
 */
#include "support/PictureDifference.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Enough of a rectangle to see the fault; the rest is counted, not shown.
constexpr std::size_t kMostRows = 12;
constexpr std::size_t kMostPixels = 12;

// Both ends of each range are included.
struct Rectangle {
    std::size_t bottom = 0, top = 0;            // rows, from the bottom
    std::size_t firstPixel = 0, lastPixel = 0;  // in a row
};

std::string Hex(const std::vector<BYTE>& bytes, std::size_t begin, std::size_t end) {
    std::string text;
    char digits[3];
    for (std::size_t i = begin; i < end; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

}  // namespace

testing::AssertionResult SamePicture(const std::vector<BYTE>& actual,
                                     const std::vector<BYTE>& expected, std::size_t stride,
                                     std::size_t pixelBytes) {
    if (actual.size() != expected.size()) {
        return testing::AssertionFailure()
               << "the pictures hold " << actual.size() << " and " << expected.size() << " bytes";
    }
    // A stride or pixel size of 0 would divide by zero below.
    pixelBytes = std::max<std::size_t>(pixelBytes, 1);
    stride = std::max<std::size_t>(stride, 1);
    std::size_t differing = 0;
    Rectangle r;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] == expected[i]) {
            continue;
        }
        // With stride 8 and 3-byte pixels, byte 13 is in row 1, pixel 5 / 3 = 1.
        const std::size_t row = i / stride, pixel = i % stride / pixelBytes;
        if (differing++ == 0) {
            r = {row, row, pixel, pixel};
        }
        // Bytes are visited in rising order, so the first difference fixes bottom and the latest
        // one is always top; pixels can turn up in either direction and need min and max.
        r.top = row;
        r.firstPixel = std::min(r.firstPixel, pixel);
        r.lastPixel = std::max(r.lastPixel, pixel);
    }
    if (differing == 0) {
        return testing::AssertionSuccess();
    }
    const std::size_t lastPixel = std::min(r.lastPixel, r.firstPixel + kMostPixels - 1);
    // The cut keeps the top rows: for rows 0 to 20 it starts at 20 - 11 = 9, which leaves twelve.
    // Taking the minimum first keeps the unsigned subtraction from wrapping.
    const std::size_t bottom = r.top - std::min(r.top - r.bottom, kMostRows - 1);
    std::ostringstream text;
    text << differing << (differing == 1 ? " byte differs" : " bytes differ") << " in rows "
         << r.bottom << " to " << r.top << " (from the bottom), pixels " << r.firstPixel << " to "
         << r.lastPixel << " of " << pixelBytes << " bytes; shown from the top";
    if (bottom != r.bottom || lastPixel != r.lastPixel) {
        text << ", cut to rows " << bottom << " to " << r.top << " and pixels " << r.firstPixel
             << " to " << lastPixel;
    }
    text << "; actual | expected:\n";
    // Counts down from one past the top, so that the unsigned row can reach 0 and stop.
    for (std::size_t row = r.top + 1; row-- > bottom;) {
        text << "  row " << row << ":";
        for (const std::vector<BYTE>* picture : {&actual, &expected}) {
            for (std::size_t pixel = r.firstPixel; pixel <= lastPixel; ++pixel) {
                const std::size_t begin = row * stride + pixel * pixelBytes;
                // A row's last group may be short: with stride 8 and 3-byte pixels, pixel 2 is
                // just bytes 6 and 7.
                const std::size_t end =
                    std::min({begin + pixelBytes, (row + 1) * stride, picture->size()});
                // If the last row is incomplete, begin can lie past the end of the picture; the
                // minimum then gives an empty text.
                text << ' ' << Hex(*picture, std::min(begin, end), end);
            }
            text << (picture == &actual ? "  |" : "\n");
        }
    }
    return testing::AssertionFailure() << text.str();
}
