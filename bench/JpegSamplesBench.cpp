// The steps that rebuild a JPEG's pixels from its coefficients, plain and AVX2, on one band of
// a 6000-pixel-wide 4:2:0 photograph: the 16 rows of one row of its blocks. The transform runs
// over the band's 2 × 750 luma blocks, the widening over its 16 chroma rows of 3000 samples and
// the colours over its 16 rows of 6000 pixels. Each AVX2 case times the plain step too, just before
// its own iterations, and prints
//   x_plain = AVX2 time / plain time.
#include "kernels/InstructionSet.h"
#include "loading/decoder/JpegSamples.h"

#include <benchmark/benchmark.h>

#include "BenchFigures.h"

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kPictureWidth = 6000;
// Whole 8 x 8 blocks across one luma row: 6000 / 8 = 750 with no remainder, so a change of width
// must stay a multiple of 8.
constexpr std::uint32_t kBlocks = kPictureWidth / 8;
constexpr std::uint32_t kChromaWidth = kPictureWidth / 2;
constexpr int kBandRows = 16;

// Coefficients as a photograph's are: large at low frequencies, mostly zero at high ones.
struct Band {
    std::vector<std::int16_t> coefficients = std::vector<std::int16_t>(64 * kBlocks * 2);
    std::vector<std::uint16_t> steps = std::vector<std::uint16_t>(64);
    std::vector<std::uint8_t> samples = std::vector<std::uint8_t>(kPictureWidth * kBandRows);
    std::vector<std::uint8_t> chroma = std::vector<std::uint8_t>(kChromaWidth * kBandRows);
    std::vector<std::uint8_t> wide = std::vector<std::uint8_t>(kPictureWidth);
    std::vector<std::uint8_t> bgr = std::vector<std::uint8_t>(3 * kPictureWidth);

    // Fixed seed, so each run of one build fills the band with the same values and its timings
    // stay comparable.
    Band() {
        std::mt19937 random(3);
        for (std::size_t i = 0; i < coefficients.size(); ++i) {
            const int k = static_cast<int>(i % 64);
            // The bound depends on the place in the block: entry 0 lies in -120..120, entries 1 to
            // 9 in -30..30, the other 54 in -3..3.
            const int most = k == 0 ? 120 : k < 10 ? 30 : 3;
            coefficients[i] =
                static_cast<std::int16_t>(std::uniform_int_distribution<int>(-most, most)(random));
        }
        for (int k = 0; k < 64; ++k) {
            steps[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(2 + k / 4);
        }
        for (auto& sample : samples) {
            sample = static_cast<std::uint8_t>(random());
        }
        for (auto& sample : chroma) {
            sample = static_cast<std::uint8_t>(random());
        }
    }
};

// Built on the first call and shared by all the cases. The transform writes into `samples`, so the
// colour cases read the random bytes only if no transform case ran before them.
Band& TheBand() {
    static Band band;
    return band;
}

using Step = void (*)(Band&);

// The kernel is a template argument, so each instantiation has the plain `Step` signature and both
// variants run the same loop. Row 1 starts at coefficient 64 * 750 = 48000 and at sample 6000 * 8
// = 48000.
template <auto Transform>
void TransformBand(Band& band) {
    for (int row = 0; row < 2; ++row) {
        Transform(band.coefficients.data() + 64 * kBlocks * row, kBlocks, band.steps.data(),
                  band.samples.data() + kPictureWidth * 8 * row, kPictureWidth);
    }
}

// Every row is widened into the same 6000-byte buffer, so each result overwrites the one before.
template <auto Widen>
void WidenBand(Band& band) {
    for (int row = 0; row < kBandRows; ++row) {
        Widen(band.chroma.data() + kChromaWidth * row, kChromaWidth, band.wide.data());
    }
}

template <auto Widen>
void WidenPairsOfBand(Band& band) {
    for (int row = 0; row < kBandRows; ++row) {
        // The second chroma row is the one on the other side of the output row: row 4 pairs chroma
        // rows 2 and 1, row 5 pairs 2 and 3. Row 0 has none above and pairs row 0 with itself; row
        // 15 reaches chroma row 8, still inside the 16 rows.
        const int far = row % 2 == 0 ? row - 1 : row + 1;
        Widen(band.chroma.data() + kChromaWidth * (row / 2),
              band.chroma.data() + kChromaWidth * (far < 0 ? 0 : far / 2), kChromaWidth,
              band.wide.data());
    }
}

template <auto Colours>
void ColourBand(Band& band) {
    for (int row = 0; row < kBandRows; ++row) {
        const auto rowOf = [&](int y) {
            return band.samples.data() + kPictureWidth * (y % kBandRows);
        };
        // Three neighbouring rows of one buffer serve as the three inputs. The modulo wraps them
        // at the end: row 15 reads rows 15, 0 and 1.
        Colours(rowOf(row), rowOf(row + 1), rowOf(row + 2), kPictureWidth, band.bgr.data());
    }
}

void Plain(benchmark::State& state, Step plainStep) {
    Band& band = TheBand();
    TimedLoop(state, [&] { plainStep(band); });
}

void Avx2(benchmark::State& state, Step plainStep, Step avx2Step) {
    // Must come before any call of `avx2Step`, as AVX2 code faults on a processor without those
    // instructions.
    if (ActiveInstructionSet() != InstructionSet::kAvx2) {
        state.SkipWithError("this processor does not run AVX2");
        return;
    }
    Band& band = TheBand();
    // Google Benchmark may call this function several times while it settles the iteration count,
    // and the plain step is timed afresh in each call.
    const double plainMs = MedianMs(51, [&] { plainStep(band); });
    const double avx2Ms = TimedLoop(state, [&] { avx2Step(band); });
    SetRatio(state, "x_plain", avx2Ms, plainMs);
}

}  // namespace

BENCHMARK_CAPTURE(Plain, InverseTransform, &TransformBand<plain::InverseTransformBlocks>)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Avx2, InverseTransform, &TransformBand<plain::InverseTransformBlocks>,
                  &TransformBand<avx2::InverseTransformBlocks>)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Plain, WidenRow, &WidenBand<plain::WidenRow>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Avx2, WidenRow, &WidenBand<plain::WidenRow>, &WidenBand<avx2::WidenRow>)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Plain, WidenRowPair, &WidenPairsOfBand<plain::WidenRowPair>)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Avx2, WidenRowPair, &WidenPairsOfBand<plain::WidenRowPair>,
                  &WidenPairsOfBand<avx2::WidenRowPair>)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Plain, ColoursOfRow, &ColourBand<plain::ColoursOfRow>)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Avx2, ColoursOfRow, &ColourBand<plain::ColoursOfRow>,
                  &ColourBand<avx2::ColoursOfRow>)
    ->Unit(benchmark::kMicrosecond);
