// The entropy decode of a JPEG's one sequential scan: korvel's own decoder against libjpeg's
// decode of the same file into the same ring of coefficient rows, which a reader on another
// thread empties as the band load does. The file is the kind the felt-speed benchmark opens:
// 6000 × 4000, 4:2:0, quality 90, a gradient with noise. The libjpeg case is timed just before
// korvel's iterations, and the case prints
//   x_libjpeg = korvel's time / libjpeg's time.
#include "loading/decoder/JpegCoefficientRows.h"
#include "loading/decoder/JpegFileSource.h"
#include "loading/decoder/JpegScanDecode.h"
#include "support/JpegWriter.h"

#include <benchmark/benchmark.h>

#include "BenchFigures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr JDIMENSION kWidth = 6000;
constexpr JDIMENSION kHeight = 4000;

std::string MadeFile() {
    const std::string path =
        (std::filesystem::temp_directory_path() / "korvel-bench-scan.jpg").string();
    std::mt19937 random(4);
    unsigned noise = 0;
    const JpegSettings settings{.width = kWidth, .height = kHeight};
    std::ofstream(path, std::ios::binary)
        << WrittenJpeg(settings, [&](JDIMENSION x, JDIMENSION y, JDIMENSION channel) {
               if (channel == 0) {
                   noise = random() % 24;
               }
               const JDIMENSION slope[3] = {x * 200 / kWidth, y * 200 / kHeight, 120};
               return slope[channel] + noise;
           });
    return path;
}

const std::string& File() {
    static const std::string path = MadeFile();
    return path;
}

// Every row of every component, in the order the scan writes them.
void ReadAll(const jpeg_decompress_struct& info, CoefficientRing& ring) {
    for (JDIMENSION r = 0; r < info.total_iMCU_rows; ++r) {
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& component = info.comp_info[c];
            for (int k = 0; k < component.v_samp_factor; ++k) {
                const auto row = static_cast<std::uint32_t>(r) *
                                     static_cast<std::uint32_t>(component.v_samp_factor) +
                                 static_cast<std::uint32_t>(k);
                if (row < component.height_in_blocks && !ring.Row(c, row)) {
                    return;
                }
                ring.Release(c, row + 1);
            }
        }
    }
}

void Decode(bool own) {
    std::FILE* file = std::fopen(File().c_str(), "rb");
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    {
        const JpegFileSource source(info, file);
        jpeg_read_header(&info, TRUE);
        CoefficientRing ring(info);
        JpegScanDecode scan;
        const bool prepared = own && scan.Prepare(info);
        std::thread reader([&] { ReadAll(info, ring); });
        const bool decoded =
            own ? prepared && scan.Decode(ring) : jpeg_read_coefficients(&info) != nullptr;
        if (decoded) {
            ring.Finish();
        } else {
            ring.Abandon();
        }
        reader.join();
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
}

void ScanDecode(benchmark::State& state) {
    const double libjpegMs = MedianMs(5, [] { Decode(false); });
    const double ownMs = TimedLoop(state, [] { Decode(true); });
    SetRatio(state, "x_libjpeg", ownMs, libjpegMs);
}

}  // namespace

BENCHMARK(ScanDecode)->Unit(benchmark::kMillisecond)->Iterations(5);
