// Makes the program's icon for the desktop at the sizes of the hicolor theme, from the XPM that
// the viewer's own window shows, scaled by the viewer's Areamap scaler: whole source pixels at
// whole factors and mixed edges between them, so the small picture stays crisp at any size.
//
//   korvel-make-icons FOLDER   writes FOLDER/<N>x<N>/apps/korvel.png for every size
#include "pixels/BitmapHandle.h"
#include "pixels/ScaleRequest.h"
#include "scalers/Scalers.h"

#include "Icon128.xpm"

#include <FreeImage.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr unsigned kSizes[] = {16, 32, 48, 64, 128, 256};

// The viewer's scalers draw colour and leave a fourth byte opaque, so the icon goes through them
// in two parts: its colour premultiplied by its coverage (transparent pixels black), and its
// coverage as a grey picture. Both are scaled alike and then joined again.
struct ColourAndCoverage {
    BitmapHandle colour;    // 24-bit
    BitmapHandle coverage;  // 8-bit grey
};

void GreyRamp(RGBQUAD* palette) {
    for (unsigned i = 0; i < 256; ++i) {
        palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    }
}

// The XPM the viewer compiles in, one character a pixel, "None" transparent.
ColourAndCoverage FromXpm(const char* const* xpm) {
    unsigned width = 0, height = 0, colours = 0, perPixel = 0;
    std::istringstream(xpm[0]) >> width >> height >> colours >> perPixel;
    if (width == 0 || height == 0 || perPixel != 1) {
        return {};
    }
    std::map<char, RGBQUAD> palette;
    for (unsigned i = 1; i <= colours; ++i) {
        const std::string line = xpm[i];
        const std::string value = line.substr(line.rfind(' ') + 1);
        RGBQUAD colour{};
        if (value[0] == '#') {
            const unsigned long rgb = std::strtoul(value.c_str() + 1, nullptr, 16);
            colour = {static_cast<BYTE>(rgb), static_cast<BYTE>(rgb >> 8),
                      static_cast<BYTE>(rgb >> 16), 0xFF};
        }
        palette[line[0]] = colour;
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    ColourAndCoverage parts{BitmapHandle(FreeImage_Allocate(w, h, 24)),
                            BitmapHandle(FreeImage_Allocate(w, h, 8))};
    if (!parts.colour || !parts.coverage) {
        return {};
    }
    GreyRamp(FreeImage_GetPalette(parts.coverage.get()));
    for (int y = 0; y < h; ++y) {
        const char* row = xpm[1 + colours + static_cast<unsigned>(y)];
        BYTE* colour = FreeImage_GetScanLine(parts.colour.get(), h - 1 - y);
        BYTE* coverage = FreeImage_GetScanLine(parts.coverage.get(), h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const RGBQUAD pixel = palette[row[x]];
            colour[3 * x + FI_RGBA_BLUE] = pixel.rgbBlue;
            colour[3 * x + FI_RGBA_GREEN] = pixel.rgbGreen;
            colour[3 * x + FI_RGBA_RED] = pixel.rgbRed;
            coverage[x] = pixel.rgbReserved;
        }
    }
    return parts;
}

BitmapHandle Scaled(FIBITMAP* source, unsigned side) {
    const unsigned bpp = FreeImage_GetBPP(source);
    BitmapHandle target(
        FreeImage_Allocate(static_cast<int>(side), static_cast<int>(side), static_cast<int>(bpp)));
    if (!target) {
        return nullptr;
    }
    RGBQUAD* palette = FreeImage_GetPalette(target.get());
    if (palette) {
        GreyRamp(palette);
    }
    const ScaleRequest request =
        FrameRequest(source, side, side, side, side, FreeImage_GetBits(target.get()), palette);
    return ScaleAreaMap(request) ? std::move(target) : nullptr;
}

// Colour divided by coverage again, rounded, where any coverage is left.
BitmapHandle Joined(FIBITMAP* colour, FIBITMAP* coverage) {
    const int side = static_cast<int>(FreeImage_GetWidth(colour));
    BitmapHandle icon(FreeImage_Allocate(side, side, 32));
    if (!icon) {
        return nullptr;
    }
    for (int y = 0; y < side; ++y) {
        const BYTE* in = FreeImage_GetScanLine(colour, y);
        const BYTE* alpha = FreeImage_GetScanLine(coverage, y);
        BYTE* out = FreeImage_GetScanLine(icon.get(), y);
        for (int x = 0; x < side; ++x) {
            const unsigned a = alpha[x];
            for (int channel = 0; channel < 3; ++channel) {
                const unsigned c = in[3 * x + channel];
                out[4 * x + channel] =
                    a == 0 ? 0 : static_cast<BYTE>(std::min(255u, (c * 255 + a / 2) / a));
            }
            out[4 * x + 3] = static_cast<BYTE>(a);
        }
    }
    FreeImage_SetTransparent(icon.get(), TRUE);
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: korvel-make-icons FOLDER\n", stderr);
        return 2;
    }
    const ColourAndCoverage icon = FromXpm(icon128);
    if (!icon.colour) {
        std::fputs("korvel-make-icons: the icon cannot be read\n", stderr);
        return 1;
    }
    for (const unsigned side : kSizes) {
        const std::string size = std::to_string(side);
        const std::filesystem::path folder =
            std::filesystem::path(argv[1]) / (size + "x" + size) / "apps";
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "korvel.png").string();
        const BitmapHandle colour = Scaled(icon.colour.get(), side);
        const BitmapHandle coverage = Scaled(icon.coverage.get(), side);
        const BitmapHandle scaled =
            colour && coverage ? Joined(colour.get(), coverage.get()) : nullptr;
        if (!scaled ||
            !FreeImage_Save(FIF_PNG, scaled.get(), path.c_str(), PNG_Z_BEST_COMPRESSION)) {
            std::fprintf(stderr, "korvel-make-icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
