// The screen's copy of a DC is what a BitBlt into a 32-bit DIB section makes of it, in every
// source format, with the background wherever the rectangle leaves the source's bitmap.
#include "platform/gdi/DC.h"
#include "support/DibFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The tested copy and the oracle must use the same background, since every pixel outside the
// source's bitmap is compared too.
constexpr COLORREF kGrey = RGB(160, 160, 160);

struct Format {
    const char* name;
    WORD bpp;
    bool masks565;
};

// Describes a source bitmap. Formats of up to 8 bits get a full random palette of 2, 16 or 256
// colours, taken from the caller's generator, so they shift the numbers drawn after them.
DibInfo InfoOf(const Format& format, LONG width, LONG height, std::mt19937& random) {
    DibInfo info(width, height, format.bpp);
    if (format.bpp <= 8) {
        std::vector<RGBQUAD> colours;
        for (unsigned i = 0; i < (1u << format.bpp); ++i) {
            colours.push_back(Quad(static_cast<BYTE>(random()), static_cast<BYTE>(random()),
                                   static_cast<BYTE>(random())));
        }
        info.Colours(colours);
    } else if (format.masks565) {
        // Five bits of red, six of green and five of blue; the other 16-bit format passes no
        // masks.
        info.Masks(0xF800, 0x07E0, 0x001F);
    }
    return info;
}

// The oracle: the plain BitBlt into a 32-bit DIB section, read top-down as the screen's pixels.
std::vector<std::uint32_t> ThroughBitBlt(CDC& source, int x, int y, int width, int height) {
    DibDC target(DibInfo(width, height, 32));
    // The grey goes down before the copy, so that it remains wherever the copy has no source pixel
    // to write.
    target.dc.FillSolidRect(0, 0, width, height, kGrey);
    target.dc.BitBlt(0, 0, width, height, &source, x, y, SRCCOPY);
    // Four bytes a pixel already make rows a multiple of 4 bytes, so no padding is added.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint32_t> pixels;
    // The DIB keeps its bottom row first in memory; walking from the last row to the first yields
    // the top row first.
    for (int row = height - 1; row >= 0; --row) {
        const BYTE* p = target.bits + static_cast<std::size_t>(row) * stride;
        for (int j = 0; j < width; ++j, p += 4) {
            // Memory holds blue, green, red, and the alpha is forced to opaque: bytes 10 20 30
            // (hex) become 0xFF302010.
            pixels.push_back(0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 |
                             p[0]);
        }
    }
    return pixels;
}

TEST(CopyToScreenPixels, EqualsABitBltIntoTrueColourInEveryFormat) {
    const Format formats[] = {{"1 bit", 1, false},       {"4 bits", 4, false},
                              {"8 bits", 8, false},      {"16 bits 555", 16, false},
                              {"16 bits 565", 16, true}, {"24 bits", 24, false},
                              {"32 bits", 32, false}};
    // The fixed seed repeats the same trials on every run, so a failure can be reproduced.
    std::mt19937 random(2024);
    for (const Format& format : formats) {
        for (int trial = 0; trial < 12; ++trial) {
            const LONG width = 1 + static_cast<LONG>(random() % 70);
            const LONG height = 1 + static_cast<LONG>(random() % 50);
            DibDC source(InfoOf(format, width, height, random));
            // Rows are rounded up to whole 32-bit units: width 5 at 24 bits is 120 bits, and (120
            // + 31) / 32 * 4 gives 16 bytes.
            const std::size_t bytes =
                static_cast<std::size_t>((width * format.bpp + 31) / 32 * 4) * height;
            for (std::size_t b = 0; b < bytes; ++b) {
                source.bits[b] = static_cast<BYTE>(random());
            }
            // A viewport origin, and rectangles that reach past every edge.
            source.dc.SetViewportOrg(-static_cast<int>(random() % 5),
                                     -static_cast<int>(random() % 5));
            // x runs from -10 to width + 9 and w from 1 to width + 20, so a rectangle may overhang
            // the bitmap on both sides or miss it altogether.
            const int x = static_cast<int>(random() % (width + 20)) - 10;
            const int y = static_cast<int>(random() % (height + 20)) - 10;
            const int w = 1 + static_cast<int>(random() % (width + 20));
            const int h = 1 + static_cast<int>(random() % (height + 20));
            SCOPED_TRACE(testing::Message()
                         << format.name << ", " << width << "x" << height << ", rectangle " << w
                         << "x" << h << " at " << x << "," << y);
            // Rows wider than the rectangle: nothing may land between them.
            const std::size_t stride = static_cast<std::size_t>(w) + 3;
            // The marker value shows whether a gap was written to; the last loop expects it in
            // columns w to stride - 1 of each row.
            std::vector<std::uint32_t> screen(stride * static_cast<std::size_t>(h), 0x12345678u);
            ASSERT_TRUE(CopyToScreenPixels(source.dc, x, y, w, h, screen.data(), stride, kGrey));
            const std::vector<std::uint32_t> expected = ThroughBitBlt(source.dc, x, y, w, h);
            for (int row = 0; row < h; ++row) {
                for (int j = 0; j < w; ++j) {
                    ASSERT_EQ(
                        screen[static_cast<std::size_t>(row) * stride +
                               static_cast<std::size_t>(j)],
                        expected[static_cast<std::size_t>(row) * w + static_cast<std::size_t>(j)])
                        << "row " << row << ", column " << j;
                }
                for (std::size_t j = static_cast<std::size_t>(w); j < stride; ++j) {
                    ASSERT_EQ(screen[static_cast<std::size_t>(row) * stride + j], 0x12345678u);
                }
            }
        }
    }
}

}  // namespace
