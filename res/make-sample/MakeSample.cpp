// Makes res/sample.png, the picture the viewer opens when given none: a lake among mountains
// at sunset, with a suspension bridge, a meadow and a sign. Thin cables, grass blades, ripples
// and rows of small glyphs give every rescale mode something to differ on.
//
//   korvel-make-sample OUTPUT.png [WIDTH HEIGHT]
#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Channels run from 0 to 255 but are not held to that range while painting; main clamps them when
// it writes the bytes.
struct Colour {
    double r, g, b;
};

// Because t is clamped, callers may pass weights outside 0 to 1 and still get a colour between a
// and b. A channel going from 100 to 200 at 0.25 gives 125.
Colour Mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// An S-curve from 0 at edge0 to 1 at edge1, flat at both ends: Smooth(0, 1, 0.25) is about 0.156.
// edge0 may be the larger one, which turns the curve round, as PaintSky does for the sun's rim;
// the edges must not be equal.
double Smooth(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Value noise on an integer lattice, from a hash: the same picture on every machine.
double Lattice(int x, int y, int seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates and large products give the
    // same hash everywhere.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 24 bits over their largest value give 0 to 1, both ends included.
    return ((h ^ (h >> 16)) & 0xFFFFFF) / double(0xFFFFFF);
}

// Blends the four lattice values around the point, first along x, then along y. floor rather than
// a plain cast keeps the fraction in range left of zero: -0.3 lies in cell -1 at 0.7. Smoothing
// the fractions hides creases at the cell borders.
double Noise(double x, double y, int seed) {
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    const double fx = Smooth(0, 1, x - ix);
    const double fy = Smooth(0, 1, y - iy);
    const double top =
        Lattice(ix, iy, seed) + (Lattice(ix + 1, iy, seed) - Lattice(ix, iy, seed)) * fx;
    const double bottom = Lattice(ix, iy + 1, seed) +
                          (Lattice(ix + 1, iy + 1, seed) - Lattice(ix, iy + 1, seed)) * fx;
    return top + (bottom - top) * fy;
}

// The weights 0.5, 0.25, 0.125 and so on add up to just under 1, so the sum stays below 1: six
// octaves reach at most 0.984. A new seed for each octave and a factor slightly off 2 keep the
// lattices from lining up into a visible grid.
double Fbm(double x, double y, int seed, int octaves) {
    double sum = 0, amplitude = 0.5, frequency = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Noise(x * frequency, y * frequency, seed + i * 17);
        amplitude *= 0.5;
        frequency *= 2.03;
    }
    return sum;
}

// The picture in memory, row by row from the top, black at first. At does no range check, so its
// callers must stay inside; Blend, Line and Box cut off whatever falls outside.
class Canvas {
  public:
    Canvas(int width, int height) : m_width(width), m_height(height), m_pixels(width * height) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Colour& At(int x, int y) { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }

    // Dropping outside pixels here is what lets Line draw past the edges, as the bridge deck and
    // the grass do.
    void Blend(int x, int y, Colour c, double alpha) {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height || alpha <= 0) {
            return;
        }
        Colour& p = At(x, y);
        p = Mix(p, c, alpha);
    }

    // An antialiased line of the given width: coverage from the distance to the segment.
    void Line(double x0, double y0, double x1, double y1, double width, Colour c) {
        // The box is wider than the line by a margin, so the soft edge pixels are visited as well.
        const int left = static_cast<int>(std::floor(std::min(x0, x1) - width - 1));
        const int right = static_cast<int>(std::ceil(std::max(x0, x1) + width + 1));
        const int top = static_cast<int>(std::floor(std::min(y0, y1) - width - 1));
        const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + width + 1));
        const double dx = x1 - x0, dy = y1 - y0;
        // The lower bound avoids a division by zero when both ends coincide; such a line becomes a
        // round dot.
        const double length2 = std::max(dx * dx + dy * dy, 1e-9);
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                const double px = x + 0.5 - x0, py = y + 0.5 - y0;
                // t is the place on the segment nearest the pixel's centre, 0 at the first end and
                // 1 at the second. The clamp gives the line round ends.
                const double t = std::clamp((px * dx + py * dy) / length2, 0.0, 1.0);
                const double ex = px - t * dx, ey = py - t * dy;
                const double distance = std::sqrt(ex * ex + ey * ey);
                // For width 1 the coverage is 1 on the line, 0.5 at half a pixel and 0 at one
                // pixel. For width 7 it is full up to 3 pixels and gone at 4.
                Blend(x, y, c, std::clamp(width / 2 + 0.5 - distance, 0.0, 1.0));
            }
        }
    }

    // right and bottom are exclusive, so boxes that share an edge do not overlap. Pixels are
    // replaced, not blended.
    void Box(int left, int top, int right, int bottom, Colour c) {
        for (int y = std::max(top, 0); y < std::min(bottom, m_height); ++y) {
            for (int x = std::max(left, 0); x < std::min(right, m_width); ++x) {
                At(x, y) = c;
            }
        }
    }

  private:
    int m_width, m_height;
    std::vector<Colour> m_pixels;
};

const Colour kZenith{28, 62, 140};
const Colour kHorizon{252, 196, 140};
const Colour kSun{255, 244, 214};

// Height of a mountain ridge above the horizon line, in picture heights.
double Ridge(double u, int seed, double base, double amplitude) {
    const double rolling = (Fbm(u * 3.0, 0.5, seed, 7) - 0.5) * 2.0;
    // The fold gives 1 where the noise passes 0.5 and falls off on both sides, which makes sharp
    // crests; squaring narrows them. Noise of 0.25 or 0.75 folds to 0.5 and counts 0.25.
    const double peaks = 1.0 - std::abs(2.0 * Fbm(u * 5.0, 1.5, seed + 5, 6) - 1.0);
    return base + amplitude * (rolling + 0.9 * peaks * peaks);
}

// Fills the whole canvas, so the painters after it always have a background to blend with. Below
// the horizon the weight exceeds 1 and Mix holds the base at kHorizon.
void PaintSky(Canvas& canvas, double horizon, double sunX, double sunY, double sunR) {
    const int w = canvas.Width(), h = canvas.Height();
    for (int y = 0; y < h; ++y) {
        const double v = y / double(h);
        const Colour base = Mix(kZenith, kHorizon, std::pow(v / horizon, 1.6));
        for (int x = 0; x < w; ++x) {
            const double u = x / double(w);
            // Both distances are divided by the height, so the glow stays round whatever the
            // picture's proportions.
            const double dx = (x - sunX) / h, dy = (y - sunY) / h;
            const double d = std::sqrt(dx * dx + dy * dy);
            Colour c = Mix(base, kSun, 0.55 * std::exp(-d * 9.0));
            // Streaks of cloud, lit from below near the horizon.
            const double cloud = Fbm(u * 6.0, v * 22.0, 5, 6);
            // Cloud fades in from 0.05 to 0.3 of the height, is strongest down to 0.4 and has gone
            // by 0.55.
            const double amount =
                Smooth(0.52, 0.75, cloud) * Smooth(0.05, 0.3, v) * (1 - Smooth(0.4, 0.55, v));
            c = Mix(c, Mix(Colour{250, 170, 150}, Colour{120, 90, 130}, 1 - v / horizon),
                    amount * 0.8);
            if (d * h < sunR) {
                // The edges are given in descending order: 0 at the rim, 1 from 2.5 pixels inside
                // it, which softens the sun's outline.
                c = Mix(c, kSun, Smooth(sunR, sunR - 2.5, d * h));
            }
            canvas.At(x, y) = c;
        }
    }
}

// Paints the ridges from the farthest to the nearest, each covering the one before; another order
// would put distant mountains in front.
void PaintMountains(Canvas& canvas, double horizon) {
    const int w = canvas.Width(), h = canvas.Height();
    struct Layer {
        int seed;
        double base, amplitude;
        Colour colour;
        double snow;
    };
    // snow is the height above the horizon where snow begins, in picture heights. With the horizon
    // at 0.56, a value of 1.0 lies above the picture, so only the first ridge gets any.
    const Layer layers[] = {
        {11, 0.12, 0.16, {150, 140, 170}, 0.25},
        {23, 0.07, 0.09, {95, 100, 130}, 1.0},
        {37, 0.025, 0.045, {52, 78, 70}, 1.0},
    };
    for (const Layer& layer : layers) {
        for (int x = 0; x < w; ++x) {
            const double u = x / double(w);
            const double top = horizon - Ridge(u, layer.seed, layer.base, layer.amplitude);
            for (int y = std::max(0, static_cast<int>(top * h) - 1);
                 y < static_cast<int>(horizon * h); ++y) {
                const double v = y / double(h);
                // Softens the crest: for a ridge at row 300.4, row 300 gets 0, row 301 gets 0.6
                // and row 302 is full.
                const double coverage = std::clamp(v * h - top * h, 0.0, 1.0);
                // Light from the sun's side of each slope, and fine streaks of rock.
                const double slope = (Ridge(u + 0.004, layer.seed, layer.base, layer.amplitude) -
                                      Ridge(u - 0.004, layer.seed, layer.base, layer.amplitude)) *
                                     40;
                const double streaks = Noise(u * 700, v * 25, layer.seed + 9) - 0.5;
                const double shade = std::clamp(0.95 + 0.2 * slope, 0.7, 1.2) + 0.08 * streaks;
                Colour c{layer.colour.r * shade, layer.colour.g * shade, layer.colour.b * shade};
                // The noise moves the snow line up or down by at most 0.01 of the height, so it
                // does not run straight.
                if (horizon - v > layer.snow + 0.02 * (Noise(u * 90, 0, layer.seed) - 0.5)) {
                    c = Mix(c, Colour{245, 235, 240}, 0.85);
                }
                // Haze thickens toward the horizon.
                c = Mix(c, kHorizon, 0.35 * Smooth(horizon - 0.08, horizon, v));
                canvas.Blend(x, y, c, coverage);
            }
        }
    }
}

// Mirrors what is already on the canvas above the waterline, so sky and mountains must be painted
// first. The bridge comes later and has no reflection.
void PaintLake(Canvas& canvas, double horizon, double shore) {
    const int w = canvas.Width(), h = canvas.Height();
    const int top = static_cast<int>(horizon * h);
    const int bottom = static_cast<int>(shore * h);
    for (int y = top; y < bottom; ++y) {
        const double depth = (y - top) / double(bottom - top);
        for (int x = 0; x < w; ++x) {
            // The reflection, broken by ripples that grow toward the viewer.
            const double wobble =
                std::sin(y * 0.9 + 6 * Noise(x * 0.01, y * 0.05, 71)) * (2 + 10 * depth);
            // The sideways shift grows from at most 2 pixels at the far shore to nearly 12 at the
            // near one; the clamp keeps it inside the row.
            const int sx = std::clamp(static_cast<int>(x + wobble), 0, w - 1);
            // With top at 1120, row 1120 mirrors row 1119 and row 1130 mirrors row 1109. The
            // source is above the lake, so no row already painted as water is read again.
            const int sy = std::clamp(2 * top - y - 1, 0, h - 1);
            Colour c = Mix(canvas.At(sx, sy), Colour{20, 50, 80}, 0.25 + 0.45 * depth);
            // Fine bright ripple lines.
            const double ripple = std::sin(y * 2.7 + 3 * Noise(x * 0.02, y * 0.2, 91));
            // Only the tips of the sine, above 0.93, light up, which makes the lines thin; they
            // fade out toward the viewer.
            c = Mix(c, Colour{255, 230, 200}, 0.25 * Smooth(0.93, 1.0, ripple) * (1 - depth));
            canvas.At(x, y) = c;
        }
    }
}

void PaintBridge(Canvas& canvas, double horizon) {
    const int w = canvas.Width(), h = canvas.Height();
    const double deckY = horizon * h + 0.035 * h;
    const double towers[] = {0.18 * w, 0.62 * w};
    const double towerTop = deckY - 0.17 * h;
    const Colour steel{150, 40, 35};
    const Colour dark{40, 25, 30};
    // The deck starts and ends 10 pixels outside the picture, so its round ends are not seen.
    // deckAt follows the same slope and has to change with this line.
    canvas.Line(-10, deckY, w + 10, deckY + 0.012 * h, 7, dark);
    for (double tx : towers) {
        canvas.Line(tx - 9, towerTop, tx - 9, deckY + 0.05 * h, 6, steel);
        canvas.Line(tx + 9, towerTop, tx + 9, deckY + 0.05 * h, 6, steel);
        for (int k = 0; k < 4; ++k) {
            const double y = towerTop + 12 + k * (deckY - towerTop) / 4.2;
            canvas.Line(tx - 9, y, tx + 9, y, 3, steel);
        }
    }
    // The main cable sags between the towers; suspenders hang from it every few pixels, one
    // pixel wide, which is what sets the scalers apart.
    const auto deckAt = [&](double x) { return deckY + 0.012 * h * (x + 10) / (w + 20); };
    // Three curves that meet at towerTop on both towers. At the left edge the cable comes down to
    // 8 pixels above the deck, and between the towers t runs from -1 to 1, with the lowest point
    // 12 pixels above the deck at t = 0. The factor 0.8 stops the right side short of the deck.
    const auto cableAt = [&](double x) {
        if (x < towers[0]) {
            return towerTop +
                   (deckAt(x) - 8 - towerTop) * std::pow((towers[0] - x) / towers[0], 1.3);
        }
        if (x > towers[1]) {
            const double span = w - towers[1];
            return towerTop +
                   (deckAt(x) - 8 - towerTop) * std::pow((x - towers[1]) / span, 1.3) * 0.8;
        }
        const double t = (x - towers[0]) / (towers[1] - towers[0]) * 2 - 1;
        return towerTop + (deckAt(x) - 12 - towerTop) * (1 - t * t);
    };
    for (double x = 0; x < w; x += 4) {
        canvas.Line(x, cableAt(x), x + 4, cableAt(x + 4), 2.2, steel);
    }
    for (double x = 6; x < w; x += 9) {
        canvas.Line(x, cableAt(x), x, deckAt(x) - 3, 1.0, Colour{90, 40, 40});
    }
}

void PaintMeadow(Canvas& canvas, double shore) {
    const int w = canvas.Width(), h = canvas.Height();
    const int top = static_cast<int>(shore * h);
    for (int y = top; y < h; ++y) {
        const double v = (y - top) / double(h - top);
        for (int x = 0; x < w; ++x) {
            const double patch = Fbm(x * 0.004, y * 0.01, 101, 5);
            canvas.At(x, y) = Mix(Colour{70, 110, 40}, Colour{150, 150, 60}, patch * (1 - v * 0.5));
        }
    }
    // Grass blades: thin strokes, denser and longer toward the bottom.
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits, divided by 2 to the 24th, give values from 0 up to but not including
        // 1.
        return (state >> 8) / double(1 << 24);
    };
    // One blade to 18 pixels of meadow: at 3000 by 2000 the meadow has 320 rows, which gives 53333
    // blades.
    const int blades = w * (h - top) / 18;
    for (int i = 0; i < blades; ++i) {
        const double x = next() * w;
        const double v = next();
        const double y = top + v * (h - top) + 8;
        // From 6 pixels at the shore to almost 44 at the bottom edge, which gives the meadow its
        // depth.
        const double length = 6 + 38 * v * next();
        const double lean = (next() - 0.5) * length * 0.6;
        const Colour c = Mix(Colour{40, 80, 25}, Colour{200, 200, 110}, next());
        canvas.Line(x, y, x + lean, y - length, 0.8 + v * 0.9, c);
    }
}

// A wooden sign on two posts, with rows of tiny glyphs where a name and a notice would be.
void PaintSign(Canvas& canvas) {
    const int w = canvas.Width(), h = canvas.Height();
    const int left = static_cast<int>(0.06 * w), top = static_cast<int>(0.80 * h);
    const int right = left + static_cast<int>(0.16 * w), bottom = top + static_cast<int>(0.09 * h);
    const Colour wood{120, 80, 45};
    canvas.Box(left + 20, bottom, left + 32, h, Colour{80, 55, 30});
    canvas.Box(right - 32, bottom, right - 20, h, Colour{80, 55, 30});
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            // Noise stretched along x gives lengthwise grain, with a brightness between 0.7 and
            // 1.0.
            const double grain = 0.85 + 0.3 * (Noise(x * 0.02, y * 0.6, 131) - 0.5);
            canvas.At(x, y) = {wood.r * grain, wood.g * grain, wood.b * grain};
        }
    }
    canvas.Box(left + 8, top + 8, right - 8, bottom - 8, Colour{236, 228, 206});
    std::uint32_t state = 777;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        // Fifteen bits, one for each cell of a glyph three wide and five high.
        return (state >> 16) & 0x7FFF;
    };
    const Colour ink{30, 30, 40};
    int y = top + 18;
    // At a height of 2000 the title starts at row 1618 and the small print at 1642; 13 lines of
    // print fit before the margin at the bottom.
    for (int row = 0; y + 9 < bottom - 12; ++row) {
        const int glyph = row == 0 ? 3 : 1;  // a bold title line, then small print
        int x = left + 18;
        while (x < right - 24) {
            const int letters = 2 + next() % 7;
            for (int k = 0; k < letters && x < right - 24; ++k) {
                const int shape = next();
                for (int gy = 0; gy < 5; ++gy) {
                    for (int gx = 0; gx < 3; ++gx) {
                        // Bit 0 is the top left cell and bit 14 the bottom right one.
                        if ((shape >> (gy * 3 + gx)) & 1) {
                            canvas.Box(x + gx * glyph, y + gy * glyph, x + (gx + 1) * glyph,
                                       y + (gy + 1) * glyph, ink);
                        }
                    }
                }
                // Three columns and one of space; the step after the word adds three more, so
                // words stand apart.
                x += 4 * glyph;
            }
            x += 3 * glyph;
        }
        y += row == 0 ? 24 : 9;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    const int width = argc == 4 ? std::atoi(argv[2]) : 3000;
    const int height = argc == 4 ? std::atoi(argv[3]) : 2000;
    // atoi returns 0 for text that is no number, so this check turns that away too.
    if (width < 64 || height < 64) {
        std::fprintf(stderr, "the picture must be at least 64 x 64\n");
        return 2;
    }
    const double horizon = 0.56, shore = 0.84;
    Canvas canvas(width, height);
    // The order matters: the lake reads the sky and mountains back, the bridge crosses the
    // finished water, and the sign stands in front of the grass.
    PaintSky(canvas, horizon, 0.70 * width, 0.36 * height, 0.045 * height);
    PaintMountains(canvas, horizon);
    PaintLake(canvas, horizon, shore);
    PaintBridge(canvas, horizon);
    PaintMeadow(canvas, shore);
    PaintSign(canvas);

    FreeImage_Initialise();
    FIBITMAP* picture = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        // FreeImage keeps the bottom row first, so the canvas's top row goes to scan line height -
        // 1.
        BYTE* row = FreeImage_GetScanLine(picture, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const Colour& c = canvas.At(x, y);
            // Adding 0.5 rounds to the nearest value: 127.6 becomes 128, and 255 stays 255. The
            // FI_RGBA constants pick the byte, since the channel order depends on the platform.
            row[x * 3 + FI_RGBA_RED] = static_cast<BYTE>(std::clamp(c.r, 0.0, 255.0) + 0.5);
            row[x * 3 + FI_RGBA_GREEN] = static_cast<BYTE>(std::clamp(c.g, 0.0, 255.0) + 0.5);
            row[x * 3 + FI_RGBA_BLUE] = static_cast<BYTE>(std::clamp(c.b, 0.0, 255.0) + 0.5);
        }
    }
    // The result is kept, so the picture and the library are released before a failure is
    // reported.
    const bool saved = FreeImage_Save(FIF_PNG, picture, argv[1], PNG_Z_BEST_COMPRESSION);
    FreeImage_Unload(picture);
    FreeImage_DeInitialise();
    if (!saved) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
