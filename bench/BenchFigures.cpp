/*
 * Measures the reference times that benchmarks divide their own by, and makes test data for them.
 * The write and read figures are taken in this process through MedianMs; Pillow's comes from a
 * child process that prints one number. PillowMs reports failure as -1, and SetRatio then leaves
 * the counter out.
 */
#include "BenchFigures.h"

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <thread>
#include <tuple>

namespace {

// The figures hold for the machine they were measured on: its core count goes with them.
const bool kCoresNoted = [] {
    // Runs during static initialisation, so the context is set before main starts.
    benchmark::AddCustomContext("cores", std::to_string(std::thread::hardware_concurrency()));
    return true;
}();

// The Pillow helper lives beside this file in the source tree. KORVEL_PYTHON names the
// interpreter that has Debian's python3-pil, when python3 on the path is another one.
std::string PillowScript() {
    // __FILE__ is fixed when compiling, so the script is found only while the source tree stays in
    // place.
    return (std::filesystem::path(__FILE__).parent_path() / "pillow_peer.py").string();
}

}  // namespace

double PlainWriteMs(std::size_t bytes) {
    std::vector<BYTE> buffer(bytes, 1);
    return MedianMs(21, [&] {
        std::memset(buffer.data(), 0xA0, bytes);
        benchmark::DoNotOptimize(buffer.data());
    });
}

double PlainReadMs(FIBITMAP* picture) {
    const BYTE* bits = FreeImage_GetBits(picture);
    // The pitch counts each row's padding too; up to 7 bytes left over by the division are not
    // read.
    const std::size_t words =
        std::size_t{FreeImage_GetPitch(picture)} * FreeImage_GetHeight(picture) / 8;
    return MedianMs(11, [&] {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < words; ++i) {
            std::uint64_t word;
            std::memcpy(&word, bits + 8 * i, 8);
            sum += word;
        }
        benchmark::DoNotOptimize(sum);
    });
}

double PillowMs(const PillowTask& task) {
    // Keyed by the whole command, so a task runs once per process; a failure is kept as -1 and not
    // tried again.
    static std::map<std::string, double> measured;
    std::ostringstream command;
    command << "\"${KORVEL_PYTHON:-python3}\" '" << PillowScript() << "' " << task.filter << ' '
            << task.bpp << ' ' << task.sourceWidth << ' ' << task.sourceHeight << ' ' << task.width
            << ' ' << task.height << ' ' << task.left << ' ' << task.top << ' ' << task.right << ' '
            << task.bottom << " 2>/dev/null";
    const auto known = measured.find(command.str());
    if (known != measured.end()) {
        return known->second;
    }
    double ms = -1.0;
    if (FILE* pipe = popen(command.str().c_str(), "r")) {
        if (std::fscanf(pipe, "%lf", &ms) != 1) {
            ms = -1.0;
        }
        // A number already read is dropped when the child exits with an error.
        if (pclose(pipe) != 0) {
            ms = -1.0;
        }
    }
    measured[command.str()] = ms;
    return ms;
}

void SetRatio(benchmark::State& state, const std::string& name, double mine, double theirs) {
    if (theirs > 0.0 && mine > 0.0) {
        state.counters[name] = mine / theirs;
    }
}

// The caller owns the bitmap and must unload it; the same size and seed give the same picture.
FIBITMAP* MakeScene(unsigned width, unsigned height, unsigned seed) {
    FIBITMAP* picture = FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 24);
    std::mt19937 random(seed);
    for (unsigned y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(picture, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x) {
            const unsigned noise = random() & 15;
            row[3 * x + FI_RGBA_RED] = static_cast<BYTE>((x * 255 / width + noise) & 0xFF);
            row[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>((y * 255 / height + noise) & 0xFF);
            row[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>(((x + y) / 40 + noise) & 0xFF);
        }
    }
    return picture;
}

BenchFolder::BenchFolder() {
    // mkdtemp writes the folder's name over the X's, so it needs a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-bench-XXXXXX");
    m_folder = mkdtemp(pattern.data()) ? pattern : "";
}

BenchFolder::~BenchFolder() {
    // The error_code form reports failures without throwing; an exception leaving a destructor
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}
