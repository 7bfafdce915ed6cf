// Compares two pictures held as bottom-up rows of bytes, the way the oracle tests hold their
// targets. On a mismatch the failure shows the smallest rectangle that holds every differing
// byte, in both pictures side by side, as rows of hex pixels from the top down: a wrong pixel,
// a shifted row or a wrong column shows as what it is, not as a byte index.
#pragma once

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// stride: the bytes from one row to the next. pixelBytes: how the hex groups a row's bytes (1
// for grey and 1-bit pictures; a pixel of less than a byte counts as one). Row padding counts
// as part of the picture.
testing::AssertionResult SamePicture(const std::vector<BYTE>& actual,
                                     const std::vector<BYTE>& expected, std::size_t stride,
                                     std::size_t pixelBytes = 1);
