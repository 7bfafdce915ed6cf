/*
 * Pins the bytes per row to the width's bits rounded up to whole four-byte words.
 */
#include "pixels/PixelLayout.h"

#include <gtest/gtest.h>

TEST(PixelLayout, RowStridesAreWholeWords) {
    struct Row {
        std::uint32_t width, depth, stride;
    };
    // 33 one-bit pixels overflow one word, so they take 8 bytes.
    const Row rows[] = {{50, 8, 52}, {101, 24, 304}, {1, 8, 4},   {9, 1, 4},
                        {33, 1, 8},  {3, 4, 4},      {3, 32, 12}, {3, 16, 8}};
    for (const Row& row : rows) {
        EXPECT_EQ(RowStride(row.width, row.depth), row.stride)
            << row.width << " pixels at " << row.depth << " bits";
    }
}
