#include "pixels/OutOfMemory.h"

#include <gtest/gtest.h>

#include <vector>

TEST(OutOfMemory, AFailedAllocationFailsTheRender) {
    EXPECT_EQ(ZeroWhenOutOfMemory([]() -> int { throw std::bad_alloc(); }), 0);
}

TEST(OutOfMemory, ARenderThatAllocatesKeepsItsResult) {
    EXPECT_EQ(ZeroWhenOutOfMemory([] { return static_cast<int>(std::vector<char>(64).size()); }),
              64);
}

// Only memory running out is turned into a result; any other exception is the caller's.
TEST(OutOfMemory, OtherExceptionsPassThrough) {
    EXPECT_THROW(ZeroWhenOutOfMemory([]() -> int { throw 1; }), int);
}
