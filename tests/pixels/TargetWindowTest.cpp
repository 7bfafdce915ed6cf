// A band of target rows keeps the part of the whole window that lies in it: bands that cut a
// target cut its window into consecutive runs of rows, and a band beside a centred picture
// draws nothing.
#include "pixels/PixelLayout.h"
#include "pixels/TargetWindow.h"

#include <gtest/gtest.h>

namespace {

ScaleRequest Banded(ScaleRequest request, std::uint32_t bottom, std::uint32_t rows) {
    request.bandBottom = bottom;
    request.bandRows = rows;
    return request;
}

TEST(TargetWindowBands, CutTheWholeWindowIntoConsecutiveRows) {
    struct Case {
        const char* name;
        std::uint32_t scaledHeight, canvasHeight;
    };
    const Case cases[] = {{"windowed down", 500, 90}, {"centred", 40, 90}, {"exact", 90, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScaleRequest request =
            FrameRequest(nullptr, 70, c.scaledHeight, 50, c.canvasHeight, nullptr, nullptr);
        const auto whole = PlaceTargetWindow(request, 24, Alignment::kWholePixel);
        ASSERT_TRUE(whole);
        std::uint32_t nextRow = whole->firstRow;
        std::size_t nextOffset = whole->offset;
        for (std::uint32_t bottom = 0; bottom < c.canvasHeight; bottom += 13) {
            const auto band =
                PlaceTargetWindow(Banded(request, bottom, 13), 24, Alignment::kWholePixel);
            ASSERT_TRUE(band);
            EXPECT_EQ(band->firstColumn, whole->firstColumn);
            EXPECT_EQ(band->columns, whole->columns);
            if (band->Empty()) {
                continue;
            }
            EXPECT_EQ(band->firstRow, nextRow) << "band at " << bottom;
            EXPECT_EQ(band->offset, nextOffset) << "band at " << bottom;
            nextRow += band->rows;
            nextOffset += std::size_t{band->rows} * whole->targetStride;
        }
        EXPECT_EQ(nextRow, whole->firstRow + whole->rows);
    }
}

TEST(TargetWindowBands, BesideACentredPictureDrawNothing) {
    // 40 scaled rows centred in 90: target rows 25 to 64.
    const ScaleRequest request = FrameRequest(nullptr, 70, 40, 50, 90, nullptr, nullptr);
    EXPECT_TRUE(PlaceTargetWindow(Banded(request, 0, 25), 24, Alignment::kWholePixel)->Empty());
    EXPECT_TRUE(PlaceTargetWindow(Banded(request, 65, 25), 24, Alignment::kWholePixel)->Empty());
    const auto straddling = PlaceTargetWindow(Banded(request, 60, 10), 24, Alignment::kWholePixel);
    EXPECT_EQ(straddling->firstRow, 35u);
    EXPECT_EQ(straddling->rows, 5u);
}

}  // namespace
