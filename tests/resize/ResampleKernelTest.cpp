/*
 * Pins down the resampling kernels by fixed values and by rules that hold for all of them. Three
 * of the tests walk the list that ResampleKernels returns, build each kernel through Make, and
 * compare its support and weights with the list entry and with kValues. Another test ties list
 * positions to enum values, and one probes the factory just outside the valid types. The tests
 * share only constants, so they can run in any order.
 */
#include "resize/Resize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kClose = 1e-12;

struct KernelValue {
    KernelType type;
    double x;
    double expected;
    double tolerance;  // 0: the value must be exact
};

// Each value is checked at x and at -x.
const std::vector<KernelValue> kValues = {
    {KERNEL_BOX, 0.0, 1.0, 0},
    {KERNEL_BOX, 0.5, 1.0, 0},
    {KERNEL_BOX, 0.51, 0.0, 0},
    {KERNEL_BILINEAR, 0.0, 1.0, 0},
    {KERNEL_BILINEAR, 0.5, 0.5, 0},
    {KERNEL_BILINEAR, 1.0, 0.0, 0},
    {KERNEL_BICUBIC, 0.0, 8.0 / 9.0, kClose},
    {KERNEL_BICUBIC, 1.0, 1.0 / 18.0, kClose},
    {KERNEL_BICUBIC, 1.5, -5.0 / 144.0, kClose},
    {KERNEL_BICUBIC, 2.0, 0.0, 0},
    {KERNEL_BSPLINE, 0.0, 2.0 / 3.0, kClose},
    {KERNEL_BSPLINE, 1.0, 1.0 / 6.0, kClose},
    {KERNEL_BSPLINE, 2.0, 0.0, 0},
    {KERNEL_CATMULLROM, 0.0, 1.0, 0},
    {KERNEL_CATMULLROM, 1.0, 0.0, kClose},
    {KERNEL_CATMULLROM, 1.5, -1.0 / 16.0, kClose},
    {KERNEL_CATMULLROM, 2.0, 0.0, 0},
    {KERNEL_LANCZOS3, 0.0, 1.0, 0},
    {KERNEL_LANCZOS3, 0.5, 6.0 / (kPi * kPi), kClose},
    {KERNEL_LANCZOS3, 1.0, 0.0, kClose},
    {KERNEL_LANCZOS3, 2.0, 0.0, kClose},
    {KERNEL_LANCZOS3, 3.0, 0.0, 0},
    {KERNEL_LANCZOS3, 3.5, 0.0, 0},
    {KERNEL_BLACKMAN, 0.0, 1.0, kClose},
    {KERNEL_BLACKMAN, 0.5, 0.42 - 0.5 + 0.08, kClose},
    {KERNEL_BLACKMAN, 0.51, 0.0, 0},
    {KERNEL_HERMITE, 0.0, 1.0, 0},
    {KERNEL_HERMITE, 0.5, 0.5, 0},
    {KERNEL_HERMITE, 1.0, 0.0, 0},
    {KERNEL_QUADRATIC, 0.0, 0.75, 0},
    {KERNEL_QUADRATIC, 0.5, 0.5, 0},
    {KERNEL_QUADRATIC, 1.0, 0.125, 0},
    {KERNEL_QUADRATIC, 1.5, 0.0, 0},
};

// The factory hands back a raw pointer; wrapping it at once makes the test its owner, so the
// kernel is deleted even when an ASSERT leaves early.
std::unique_ptr<CResampleKernel> Make(KernelType type) {
    return std::unique_ptr<CResampleKernel>(CreateResampleKernel(type));
}

TEST(ResampleKernels, TheTableListsEveryTypeOnceInOrder) {
    const auto kernels = ResampleKernels();
    ASSERT_EQ(kernels.size(), 9u);
    for (std::size_t i = 0; i < kernels.size(); ++i) {
        // With the size fixed at nine and each position equal to its enum value, a missing,
        // repeated or swapped entry fails here.
        EXPECT_EQ(kernels[i].type, static_cast<KernelType>(i)) << kernels[i].name;
    }
}

TEST(ResampleKernels, TheFactoryMakesEachKernelWithItsDefaultSupport) {
    for (const KernelEntry& entry : ResampleKernels()) {
        const auto kernel = Make(entry.type);
        ASSERT_NE(kernel, nullptr) << entry.name;
        EXPECT_EQ(kernel->Support(), entry.support) << entry.name;
    }
    EXPECT_EQ(Make(KERNEL_BLACKMAN)->Support(), 0.5);
}

TEST(ResampleKernels, TheFactoryMakesNothingOutsideTheTypes) {
    EXPECT_EQ(CreateResampleKernel(-1), nullptr);
    // The types run from 0 to 8, so 9 is the first value past the end.
    EXPECT_EQ(CreateResampleKernel(9), nullptr);
}

TEST(ResampleKernels, EveryKernelHasItsValuesAtBothSigns) {
    for (const KernelEntry& entry : ResampleKernels()) {
        const auto kernel = Make(entry.type);
        int rows = 0;
        for (const KernelValue& value : kValues) {
            if (value.type != entry.type) {
                continue;
            }
            ++rows;
            for (const double x : {value.x, -value.x}) {
                // Zero tolerance asks for exact equality, which still accepts -0.0 as 0.0. The
                // other rows allow for rounding, such as Lanczos3 at 0.5, where (2 / pi) * (3 /
                // pi) gives 6 / (pi * pi).
                if (value.tolerance == 0) {
                    EXPECT_EQ(kernel->Evaluate(x), value.expected) << entry.name << " at " << x;
                } else {
                    EXPECT_NEAR(kernel->Evaluate(x), value.expected, value.tolerance)
                        << entry.name << " at " << x;
                }
            }
        }
        // A kernel without rows in kValues would otherwise pass, since the loop above would have
        // checked nothing.
        EXPECT_GT(rows, 0) << entry.name << " has no values";
    }
}

TEST(ResampleKernels, EveryKernelIsEvenAndExactlyZeroBeyondItsSupport) {
    for (const KernelEntry& entry : ResampleKernels()) {
        const auto kernel = Make(entry.type);
        // The step is 1/16, which is exact in binary, so x gathers no rounding error. The support
        // itself is not held to zero, since a kernel may still count there: box is 1 at 0.5 and 0
        // at 0.51.
        for (double x = 0; x < entry.support + 1; x += 0.0625) {
            EXPECT_EQ(kernel->Evaluate(x), kernel->Evaluate(-x)) << entry.name << " at " << x;
            if (x > entry.support) {
                EXPECT_EQ(kernel->Evaluate(x), 0.0) << entry.name << " at " << x;
            }
        }
    }
}

}  // namespace
