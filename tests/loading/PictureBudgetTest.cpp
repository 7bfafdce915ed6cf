// The viewer's default budget follows the machine: a quarter of its memory for the pixels, so
// the large photographs that every viewer opens open here too, while headers that claim
// absurd sizes stay refused.
#include "loading/PictureBudget.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

TEST(MachinePictureBudget, GivesAQuarterOfTheMemoryAndNeverLessThanTheFixedDefaults) {
    struct Case {
        const char* name;
        std::uint64_t memory;
        std::uint64_t pixelBytes;
        std::uint64_t pixels;
    };
    const Case cases[] = {
        {"24 GiB", 24 * kGiB, 6 * kGiB, 6 * kGiB / 4},
        {"64 GiB", 64 * kGiB, 16 * kGiB, 16 * kGiB / 4},
        {"2 GiB", 2 * kGiB, PictureBudget::kDefaultPixelBytes,
         PictureBudget::kDefaultPixelBytes / 4},
        {"unknown", 0, PictureBudget::kDefaultPixelBytes, PictureBudget::kDefaultPixelBytes / 4},
    };
    for (const Case& c : cases) {
        const PictureBudget budget = MachinePictureBudget(c.memory);
        EXPECT_EQ(budget.maxPixelBytes, c.pixelBytes) << c.name;
        EXPECT_EQ(budget.maxPixels, c.pixels) << c.name;
    }
}

TEST(MachinePictureBudget, OnA24GiBMachineAdmitsA300MegapixelPhotoButNoAbsurdHeader) {
    const PictureBudget budget = MachinePictureBudget(24 * kGiB);
    EXPECT_TRUE(budget.Admits(20000, 15000, 24));
    EXPECT_TRUE(budget.Admits(20000, 15000, 32));
    EXPECT_FALSE(budget.Admits(100000, 100000, 24));
    EXPECT_FALSE(budget.Admits(65535, 65535, 32));
    EXPECT_FALSE(PictureBudget{}.Admits(20000, 15000, 24));
}

}  // namespace
