// The figures that the benchmarks set beside their cases, measured in the same run: the time
// of a plain write of the canvas and of a plain read of the source (the limits), and Pillow's
// time on the same task (a peer).
#pragma once

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// Median wall time of `runs` calls of f, in milliseconds.
template <class Call>
double MedianMs(int runs, Call&& call) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        call();
        benchmark::ClobberMemory();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<std::size_t>(runs / 2)];
}

// Runs the benchmark loop over `call`, and returns the median of its iterations in
// milliseconds, for the ratios.
template <class Call>
double TimedLoop(benchmark::State& state, Call&& call) {
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        call();
        benchmark::ClobberMemory();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (times.empty()) {
        return 0.0;
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// memset of `bytes` bytes of a buffer already written once.
double PlainWriteMs(std::size_t bytes);

// A plain read of the picture's pixel bytes: every 64-bit word added up.
double PlainReadMs(FIBITMAP* picture);

// Pillow's Image.resize of a random picture of sourceWidth x sourceHeight (RGB for 24 bits, L
// for 8), the box (left, top, right, bottom) of the source to width x height, with the filter
// named as Pillow names it (NEAREST, BILINEAR, BOX). The median of a few runs in milliseconds,
// or a negative number when Python or Pillow is not there.
struct PillowTask {
    std::string filter;
    unsigned bpp;
    unsigned sourceWidth, sourceHeight;
    unsigned width, height;
    double left, top, right, bottom;
};
double PillowMs(const PillowTask& task);

// Sets counter `name` to mine / theirs; a missing peer leaves it out.
void SetRatio(benchmark::State& state, const std::string& name, double mine, double theirs);

// A photograph-like 24-bit picture: smooth gradients across and down with a little noise (from
// seed), so that no codec meets a degenerate case.
FIBITMAP* MakeScene(unsigned width, unsigned height, unsigned seed);

// A folder of its own in the system's temporary folder, removed with all it holds.
class BenchFolder {
  public:
    BenchFolder();
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::string PathOf(const std::string& name) const { return (m_folder / name).string(); }

  private:
    std::filesystem::path m_folder;
};
