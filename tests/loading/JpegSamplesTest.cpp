// The steps that rebuild a JPEG's pixels from its coefficients, proven twice. Each instruction
// set's steps give the plain steps' bytes on random geometry, every input flush against a page
// that faults when touched and every output between guard bytes. And the steps give libjpeg's
// own accurate decode of small pictures that libjpeg encoded, read back as coefficients.
#include "loading/decoder/JpegSamples.h"
#include "support/InstructionSets.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <cstdio>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// `bytes` bytes that end (or begin) exactly where a page begins (or ends) that faults when
// touched, so that reading a byte past them stops the test.
class EdgeBuffer {
  public:
    // Rounds `bytes` up to whole pages and maps one page more on either side. With pages of 4096
    // bytes, 100 bytes take three pages: the data begin at 8092 when flush at the end and at 4096
    // when flush at the start.
    EdgeBuffer(std::size_t bytes, bool flushEnd) {
        m_page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t pages = std::max<std::size_t>(1, (bytes + m_page - 1) / m_page);
        m_mapped = (pages + 2) * m_page;
        void* map =
            mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // A constructor cannot use ASSERT, and without the mapping no later check means anything.
        if (map == MAP_FAILED) {
            std::abort();
        }
        m_map = static_cast<std::uint8_t*>(map);
        // The outer pages lose all access; the ones between stay readable and writable.
        mprotect(m_map, m_page, PROT_NONE);
        mprotect(m_map + (pages + 1) * m_page, m_page, PROT_NONE);
        // Only one end touches a faulting page unless `bytes` fills whole pages. At the other end
        // a stray read lands in the rest of the page and goes unseen, so the tests run with both
        // placements.
        m_data = flushEnd ? m_map + (pages + 1) * m_page - bytes : m_map + m_page;
    }
    ~EdgeBuffer() { munmap(m_map, m_mapped); }
    EdgeBuffer(const EdgeBuffer&) = delete;
    EdgeBuffer& operator=(const EdgeBuffer&) = delete;

    // The pointer is valid as long as the buffer lives. It is aligned for T when `bytes` is a
    // multiple of T's size, since it then lies whole elements away from a page's edge.
    template <class T>
    T* As() {
        return reinterpret_cast<T*>(m_data);
    }

  private:
    std::size_t m_page = 0;
    std::size_t m_mapped = 0;
    std::uint8_t* m_map = nullptr;
    std::uint8_t* m_data = nullptr;
};

// The reach of the check: a write up to this many bytes before or after the output is seen.
constexpr std::size_t kGuard = 64;
constexpr std::uint8_t kGuardByte = 0xA5;

// An output with guard bytes before and after it.
class GuardedOutput {
  public:
    // The output itself starts out as guard bytes too, so gaps between the rows of a strided
    // output are watched as well as the two ends.
    explicit GuardedOutput(std::size_t bytes) : m_bytes(bytes + 2 * kGuard, kGuardByte) {}
    std::uint8_t* data() { return m_bytes.data() + kGuard; }
    // The output together with its guards, so that comparing two of these compares stray writes
    // too.
    const std::vector<std::uint8_t>& All() const { return m_bytes; }
    // The offset in All() of the first byte that differs from a guard byte and is not one of
    // the output's, or -1.
    template <class IsOutput>
    std::ptrdiff_t FirstStray(IsOutput&& isOutput) const {
        for (std::size_t i = 0; i < m_bytes.size(); ++i) {
            // The first test keeps the subtraction from wrapping in the leading guard. The
            // trailing guard does reach `isOutput`, with offsets at or past the output's size, so
            // the callback has to reject those itself.
            const bool output = i >= kGuard && isOutput(i - kGuard);
            if (!output && m_bytes[i] != kGuardByte) {
                return static_cast<std::ptrdiff_t>(i);
            }
        }
        return -1;
    }

  private:
    std::vector<std::uint8_t> m_bytes;
};

// The first place where two byte runs differ, both runs around it, for a failure's message.
std::string FirstDifference(const std::vector<std::uint8_t>& expected,
                            const std::vector<std::uint8_t>& actual) {
    // When one run is a prefix of the other, this ends at the shorter one's size.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    std::ostringstream text;
    text << "first difference at byte " << at << " of " << expected.size() << "\n";
    // Shows up to eight bytes before the difference and eight from it on: a difference at 20
    // prints bytes 12 to 27. Below 8 the start stays at 0, as the subtraction would wrap.
    const std::size_t from = at < 8 ? 0 : at - 8;
    for (const auto* run : {&expected, &actual}) {
        // The loop goes over the addresses of the two arguments, so the address tells which label
        // belongs to the run.
        text << (run == &expected ? "  plain:" : "  chosen:");
        for (std::size_t i = from; i < std::min(run->size(), at + 8); ++i) {
            text << ' ' << static_cast<int>((*run)[i]);
        }
        text << "\n";
    }
    return text.str();
}

// ---------------------------------------------------------------------------------------------
// Every set against the plain steps.

enum class Shape { kDense, kDcOnly, kSparse };

// The ranges one group of random blocks is drawn from.
struct TransformCase {
    const char* name;
    Shape shape;
    // Values run from -mostCoefficient - 1 to mostCoefficient, so 32767 covers all of a 16-bit
    // integer.
    int mostCoefficient;
    // Steps run from 1 to this; 0 is not drawn.
    int mostStep;
};

// From what an encoder writes to what only a hostile file holds: samples beyond 0..255 and
// sums that wrap at 32 bits.
const TransformCase kTransformCases[] = {
    {"small coefficients, fine steps", Shape::kDense, 64, 16},
    {"baseline-sized coefficients and steps", Shape::kDense, 1024, 255},
    {"flat blocks far beyond the sample range", Shape::kDcOnly, 2047, 8},
    {"a few coefficients of any size", Shape::kSparse, 32767, 65535},
    {"any coefficients, any steps", Shape::kDense, 32767, 65535},
};

// Transforms the same random blocks with the plain and the chosen steps, into outputs of the same
// stride, and compares samples, gaps and guards byte for byte.
TEST(JpegSamplesTest, EverySetTransformsAsThePlainSteps) {
    OnEveryInstructionSet([] {
        // Seeded inside the body, so each run of it draws the same blocks and a failure can be
        // repeated.
        std::mt19937 random(7);
        for (const TransformCase& c : kTransformCases) {
            SCOPED_TRACE(c.name);
            for (int trial = 0; trial < 40; ++trial) {
                const auto count = std::uniform_int_distribution<std::uint32_t>(1, 24)(random);
                // Up to 37 bytes of gap follow each row, so rows begin at odd addresses too, and a
                // write past a row's samples falls into the gap.
                const std::ptrdiff_t stride =
                    8 * count + std::uniform_int_distribution<int>(0, 37)(random);
                const bool flushEnd = trial % 2 == 0;
                SCOPED_TRACE(
                    "blocks " + std::to_string(count) + ", stride " + std::to_string(stride) +
                    (flushEnd ? ", inputs flush at the end" : ", inputs flush at the start"));
                // 128 bytes a block, with nothing to spare at the flush end: a vector load that
                // runs past the last block, or begins before the first, faults.
                EdgeBuffer coefficients(64 * count * sizeof(std::int16_t), flushEnd);
                EdgeBuffer steps(64 * sizeof(std::uint16_t), flushEnd);
                std::uniform_int_distribution<int> value(-c.mostCoefficient - 1, c.mostCoefficient);
                std::uniform_int_distribution<int> step(1, c.mostStep);
                std::uniform_int_distribution<int> place(0, 63);
                // In trials 4, 9, 14 and so on, every third step from k = 0 is the largest, which
                // makes 22 of the 64, the first one among them.
                for (int k = 0; k < 64; ++k) {
                    // The largest step now and then, as the extremes are where sums wrap.
                    steps.As<std::uint16_t>()[k] = static_cast<std::uint16_t>(
                        trial % 5 == 4 && k % 3 == 0 ? c.mostStep : step(random));
                }
                std::int16_t* blocks = coefficients.As<std::int16_t>();
                // The flat and the sparse shapes set only some coefficients and count on the
                // others being zero.
                for (std::uint32_t i = 0; i < 64 * count; ++i) {
                    blocks[i] = 0;
                }
                for (std::uint32_t b = 0; b < count; ++b) {
                    std::int16_t* block = blocks + 64 * b;
                    switch (c.shape) {
                        case Shape::kDense:
                            for (int k = 0; k < 64; ++k) {
                                block[k] = static_cast<std::int16_t>(value(random));
                            }
                            break;
                        // Only the first coefficient is set, so all samples of a block are equal.
                        // A value of 2047 with a step of 8 lifts them by 2047 * 8 / 8 = 2047 above
                        // the middle level of 128, far past 255.
                        case Shape::kDcOnly:
                            block[0] = static_cast<std::int16_t>(value(random));
                            break;
                        // The three places are drawn independently and may coincide, so a block
                        // holds at most three coefficients that are not zero.
                        case Shape::kSparse:
                            for (int n = 0; n < 3; ++n) {
                                block[place(random)] = static_cast<std::int16_t>(value(random));
                            }
                            break;
                    }
                }
                // From the first sample to the last: seven full strides and then one row without
                // its gap. Two blocks with a stride of 20 need 7 * 20 + 16 = 156 bytes, and
                // whatever is written after the last row hits the guard.
                const std::size_t bytes = static_cast<std::size_t>(7 * stride) + 8 * count;
                GuardedOutput expected(bytes);
                GuardedOutput actual(bytes);
                plain::InverseTransformBlocks(blocks, count, steps.As<std::uint16_t>(),
                                              expected.data(), stride);
                InverseTransformBlocks(blocks, count, steps.As<std::uint16_t>(), actual.data(),
                                       stride);
                ASSERT_EQ(expected.All(), actual.All())
                    << FirstDifference(expected.All(), actual.All());
                // An offset belongs to a sample when its place within its row is below the row's
                // width. With a stride of 20 and two blocks, offset 17 is in the gap and offset 20
                // is the second row's first sample.
                const auto isSample = [&](std::size_t i) {
                    return i < bytes && static_cast<std::ptrdiff_t>(i) % stride < 8 * count;
                };
                // The comparison above would pass if both versions strayed in the same way, so the
                // chosen one's gaps and guards are checked for themselves.
                ASSERT_EQ(actual.FirstStray(isSample), -1) << "a byte outside the samples";
            }
        }
    });
}

// The kinds of sample row: noise for the general case, extremes for the largest steps between
// neighbours, one value for rounding that drifts, and a ramp for neighbours in the wrong order.
enum class Content { kNoise, kExtremes, kFlat, kRamp };

struct RowCase {
    const char* name;
    Content content;
};

const RowCase kRowCases[] = {
    {"noise", Content::kNoise},
    {"only 0 and 255", Content::kExtremes},
    {"one value", Content::kFlat},
    {"a ramp", Content::kRamp},
};

// Every width up to a few vectors, then random ones up to a few hundred.
std::vector<std::uint32_t> RowWidths(std::mt19937& random) {
    std::vector<std::uint32_t> widths;
    // 48 widths in a row leave every possible remainder after vectors of 16 or of 32 samples, and
    // the smallest ones are shorter than a single vector.
    for (std::uint32_t width = 3; width <= 50; ++width) {
        widths.push_back(width);
    }
    // Drawn from the caller's generator, which moves on between calls, so the wide rows have other
    // widths for each kind of content.
    std::uniform_int_distribution<std::uint32_t> wide(51, 400);
    for (int n = 0; n < 30; ++n) {
        widths.push_back(wide(random));
    }
    return widths;
}

void Fill(std::uint8_t* samples, std::uint32_t width, Content content, std::mt19937& random) {
    // Drawn once a row, whatever the content: the value of a flat row and the start of a ramp.
    const auto flat = static_cast<std::uint8_t>(random());
    for (std::uint32_t x = 0; x < width; ++x) {
        switch (content) {
            case Content::kNoise:
                samples[x] = static_cast<std::uint8_t>(random());
                break;
            case Content::kExtremes:
                samples[x] = random() % 2 == 0 ? 0 : 255;
                break;
            case Content::kFlat:
                samples[x] = flat;
                break;
            case Content::kRamp:
                // The ramp wraps at 256, so a row starting at 250 goes on with 1 and 8 and holds
                // sharp drops as well as even slopes.
                samples[x] = static_cast<std::uint8_t>(flat + 7 * x);
                break;
        }
    }
}

// Runs `step(inputs, width, output)` of the plain and of the chosen set on `inputs` rows of
// every width, each row's output being `outputsPerSample` × width bytes.
template <class Plain, class Chosen>
void ExpectRowsAsPlain(int inputs, std::uint32_t outputsPerSample, Plain&& plainStep,
                       Chosen&& chosenStep) {
    // Widths and samples come from this one fixed seed, so each call tests the same sequence
    // again.
    std::mt19937 random(11);
    for (const RowCase& c : kRowCases) {
        SCOPED_TRACE(c.name);
        int trial = 0;
        for (const std::uint32_t width : RowWidths(random)) {
            // Alternates with the width, so a given width up to 50 is tried at one edge only for
            // each kind of content; its neighbours take the other edge.
            const bool flushEnd = trial++ % 2 == 0;
            SCOPED_TRACE("width " + std::to_string(width) +
                         (flushEnd ? ", inputs flush at the end" : ", inputs flush at the start"));
            // Held by pointer because an EdgeBuffer can be neither copied nor moved, which a
            // vector that grows would need.
            std::vector<std::unique_ptr<EdgeBuffer>> buffers;
            std::vector<const std::uint8_t*> rows;
            for (int i = 0; i < inputs; ++i) {
                // Each input row has a mapping of its own, so reading past one row faults and does
                // not run into the next.
                buffers.push_back(std::make_unique<EdgeBuffer>(width, flushEnd));
                Fill(buffers.back()->As<std::uint8_t>(), width, c.content, random);
                rows.push_back(buffers.back()->As<std::uint8_t>());
            }
            const std::size_t bytes = std::size_t{outputsPerSample} * width;
            GuardedOutput expected(bytes);
            GuardedOutput actual(bytes);
            plainStep(rows.data(), width, expected.data());
            chosenStep(rows.data(), width, actual.data());
            ASSERT_EQ(expected.All(), actual.All())
                << FirstDifference(expected.All(), actual.All());
            // Catches a stray write that the plain and the chosen step have in common, which the
            // comparison above lets through.
            ASSERT_EQ(actual.FirstStray([&](std::size_t i) { return i < bytes; }), -1)
                << "a byte outside the output";
        }
    }
}

// One row in and two bytes out for each sample, since widening doubles the row.
TEST(JpegSamplesTest, EverySetWidensRowsAsThePlainSteps) {
    OnEveryInstructionSet([] {
        ExpectRowsAsPlain(
            1, 2,
            [](const std::uint8_t* const* rows, std::uint32_t width, std::uint8_t* out) {
                plain::WidenRow(rows[0], width, out);
            },
            [](const std::uint8_t* const* rows, std::uint32_t width, std::uint8_t* out) {
                WidenRow(rows[0], width, out);
            });
    });
}

// Two input rows still give a single widened row, hence two bytes out for each column. They are
// filled separately, so mixing up the nearer and the farther row shows for content that differs.
TEST(JpegSamplesTest, EverySetWidensRowPairsAsThePlainSteps) {
    OnEveryInstructionSet([] {
        ExpectRowsAsPlain(
            2, 2,
            [](const std::uint8_t* const* rows, std::uint32_t width, std::uint8_t* out) {
                plain::WidenRowPair(rows[0], rows[1], width, out);
            },
            [](const std::uint8_t* const* rows, std::uint32_t width, std::uint8_t* out) {
                WidenRowPair(rows[0], rows[1], width, out);
            });
    });
}

// Three rows of samples in, luma, blue and red, and three interleaved bytes out for each pixel.
TEST(JpegSamplesTest, EverySetColoursRowsAsThePlainSteps) {
    OnEveryInstructionSet([] {
        ExpectRowsAsPlain(
            3, 3,
            [](const std::uint8_t* const* rows, std::uint32_t width, std::uint8_t* out) {
                plain::ColoursOfRow(rows[0], rows[1], rows[2], width, out);
            },
            [](const std::uint8_t* const* rows, std::uint32_t width, std::uint8_t* out) {
                ColoursOfRow(rows[0], rows[1], rows[2], width, out);
            });
    });
}

// Each colour of a pixel hangs on at most two of its samples: rows that hold every pair of
// luma and blue, of luma and red, and of the two chroma samples prove every pixel there is.
TEST(JpegSamplesTest, EverySetColoursEveryPairOfSamplesAsThePlainSteps) {
    // The low and the high byte of a 16-bit count make up each pair of sample values exactly once:
    // 0x1234 gives 0x34 and 0x12.
    constexpr std::uint32_t kPairs = 256 * 256;
    const auto low = [](std::uint32_t i) { return static_cast<std::uint8_t>(i); };
    const auto high = [](std::uint32_t i) { return static_cast<std::uint8_t>(i >> 8); };
    // The sample outside the pair. As 37 is odd, it takes all 256 values in each run of 256
    // pixels, so it is not one fixed value that might hide a mix-up of the rows.
    const auto other = [](std::uint32_t i) { return static_cast<std::uint8_t>(i * 37 + 11); };
    // The makers are plain function pointers, which the lambdas above turn into because they
    // capture nothing.
    struct PairCase {
        const char* name;
        std::uint8_t (*luma)(std::uint32_t);
        std::uint8_t (*blue)(std::uint32_t);
        std::uint8_t (*red)(std::uint32_t);
    };
    const PairCase cases[] = {
        {"luma and blue", low, high, other},
        {"luma and red", low, other, high},
        {"blue and red", other, low, high},
    };
    OnEveryInstructionSet([&] {
        for (const PairCase& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<std::uint8_t> luma(kPairs);
            std::vector<std::uint8_t> blue(kPairs);
            std::vector<std::uint8_t> red(kPairs);
            for (std::uint32_t i = 0; i < kPairs; ++i) {
                luma[i] = c.luma(i);
                blue[i] = c.blue(i);
                red[i] = c.red(i);
            }
            std::vector<std::uint8_t> expected(3 * kPairs);
            std::vector<std::uint8_t> actual(3 * kPairs);
            // One row of 65536 pixels, far longer than the other tests use, so nearly all of it
            // goes through the widest loop a set has.
            plain::ColoursOfRow(luma.data(), blue.data(), red.data(), kPairs, expected.data());
            ColoursOfRow(luma.data(), blue.data(), red.data(), kPairs, actual.data());
            ASSERT_EQ(expected, actual) << FirstDifference(expected, actual);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// The steps against libjpeg's own decode.

enum class Sampling { kGrey, k444, k422, k420 };

// `samples` holds width * height * channels bytes, and the row functions below find a row at y *
// width * channels.
struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    unsigned channels = 0;
    std::vector<std::uint8_t> samples;  // rows of interleaved channels, without padding
};

Picture MakePicture(unsigned width, unsigned height, unsigned channels, bool noise, unsigned seed) {
    Picture picture{width, height, channels, {}};
    std::mt19937 random(seed);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            for (unsigned c = 0; c < channels; ++c) {
                // Averages the way across and the way down, each scaled to 0..254, and sets the
                // channels 60 apart. At x = 65 of 130 in the top row, channel 1 gets 127 / 2 + 60
                // = 123. Channel 2 can pass 255 and wraps, which puts a sharp edge into the
                // gradient.
                const unsigned smooth = (x * 255 / width + y * 255 / height) / 2 + 60 * c;
                picture.samples.push_back(
                    static_cast<std::uint8_t>(noise ? random() : smooth % 256));
            }
        }
    }
    return picture;
}

// Compresses the picture in memory and returns the file's bytes. The quality and the chroma
// sampling decide which steps the rebuilding has to go through.
std::vector<unsigned char> Encode(const Picture& picture, Sampling sampling, int quality) {
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    // The error handler is set before the struct is created, since creating it can already report
    // an error. The standard handler ends the process on a fatal one.
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer itself and may replace it as the file grows, so pointer and
    // size are good only after jpeg_finish_compress.
    jpeg_mem_dest(&jpeg, &buffer, &size);
    jpeg.image_width = picture.width;
    jpeg.image_height = picture.height;
    jpeg.input_components = static_cast<int>(picture.channels);
    jpeg.in_color_space = picture.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set before. They also set quality
    // and sampling, so the calls below have to follow.
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, quality, TRUE);
    if (sampling != Sampling::kGrey) {
        // The factors count relative to chroma at 1 x 1: luma is 1 x 1 for 4:4:4, 2 x 1 for 4:2:2
        // and 2 x 2 for 4:2:0.
        jpeg.comp_info[0].h_samp_factor = sampling == Sampling::k444 ? 1 : 2;
        jpeg.comp_info[0].v_samp_factor = sampling == Sampling::k420 ? 2 : 1;
        for (int c = 1; c < 3; ++c) {
            jpeg.comp_info[c].h_samp_factor = jpeg.comp_info[c].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&jpeg, TRUE);
    const unsigned rowBytes = picture.width * picture.channels;
    for (unsigned y = 0; y < picture.height; ++y) {
        // libjpeg takes rows without const, though the compressor only reads them.
        JSAMPROW row = const_cast<JSAMPROW>(picture.samples.data() + std::size_t{y} * rowBytes);
        jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    // Copied before the buffer is freed. Destroying the compressor does not free it: it was
    // allocated with malloc and belongs to the caller.
    std::vector<unsigned char> file(buffer, buffer + size);
    std::free(buffer);
    return file;
}

// A decompression of a JPEG in memory, its header read, destroyed with it.
struct MemoryDecompression {
    jpeg_decompress_struct jpeg{};
    jpeg_error_mgr errors{};
    // `file` must outlive this object, because libjpeg keeps reading from its bytes and makes no
    // copy.
    explicit MemoryDecompression(const std::vector<unsigned char>& file) {
        jpeg.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&jpeg);
        jpeg_mem_src(&jpeg, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&jpeg, TRUE);
    }
    ~MemoryDecompression() { jpeg_destroy_decompress(&jpeg); }
    // A copy would share libjpeg's internal memory and destroy it twice, and its error pointer
    // would still lead to the first object's `errors`.
    MemoryDecompression(const MemoryDecompression&) = delete;
    MemoryDecompression& operator=(const MemoryDecompression&) = delete;
};

// libjpeg's accurate decode: its integer transform and its smooth upsampling.
Picture DecodeWithLibjpeg(const std::vector<unsigned char>& file, J_COLOR_SPACE space) {
    MemoryDecompression decompression(file);
    jpeg_decompress_struct& jpeg = decompression.jpeg;
    // Reading the header sets defaults for these three fields, and starting the decompression
    // fixes them, so they are set in between.
    jpeg.out_color_space = space;
    jpeg.dct_method = JDCT_ISLOW;
    jpeg.do_fancy_upsampling = TRUE;
    jpeg_start_decompress(&jpeg);
    Picture picture{
        jpeg.output_width, jpeg.output_height, static_cast<unsigned>(jpeg.output_components), {}};
    const std::size_t rowBytes = std::size_t{picture.width} * picture.channels;
    picture.samples.resize(rowBytes * picture.height);
    // jpeg_read_scanlines moves output_scanline on by the rows it delivers, which ends the loop
    // and also places the next row.
    while (jpeg.output_scanline < jpeg.output_height) {
        JSAMPROW row = picture.samples.data() + jpeg.output_scanline * rowBytes;
        jpeg_read_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_decompress(&jpeg);
    return picture;
}

// A picture's components at full size, rebuilt with the steps from its coefficients, and the
// same as blue, green, red.
struct Rebuilt {
    // Interleaved in the file's own component order: grey alone, or luma, blue and red.
    Picture components;
    // Has no samples when the file is grey, as there is no colour to compute.
    Picture bgr;
};

// Goes the way of a decoder: coefficients to samples, each component widened to the picture's
// size, then colours. Both stages are kept, so that each can be held against libjpeg's output of
// the same kind.
Rebuilt RebuildWithSteps(const std::vector<unsigned char>& file) {
    MemoryDecompression decompression(file);
    jpeg_decompress_struct& jpeg = decompression.jpeg;
    // Undoes only the entropy coding; transform, upsampling and colours are left to the steps
    // under test.
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&jpeg);
    const unsigned width = jpeg.image_width;
    const unsigned height = jpeg.image_height;
    const auto channels = static_cast<unsigned>(jpeg.num_components);
    std::vector<std::vector<std::uint8_t>> full(channels);
    for (unsigned c = 0; c < channels; ++c) {
        const jpeg_component_info& component = jpeg.comp_info[c];
        // The transform's samples, every block of the component.
        const std::size_t planeWidth = 8 * std::size_t{component.width_in_blocks};
        // Whole blocks, so the plane is often larger than the component. For a picture 45 wide in
        // 4:2:0 the chroma has three blocks, 24 samples a row, of which 23 are real.
        std::vector<std::uint8_t> plane(planeWidth * 8 * component.height_in_blocks);
        for (JDIMENSION blockRow = 0; blockRow < component.height_in_blocks; ++blockRow) {
            JBLOCKARRAY blocks = jpeg.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&jpeg),
                                                              arrays[c], blockRow, 1, FALSE);
            InverseTransformBlocks(
                blocks[0][0], component.width_in_blocks, component.quant_table->quantval,
                plane.data() + 8 * planeWidth * blockRow, static_cast<std::ptrdiff_t>(planeWidth));
        }
        const auto sampleRow = [&](unsigned y) { return plane.data() + planeWidth * y; };
        // True for a component with half the samples of the densest one. In 4:2:0 the chroma
        // factor 1 gives 1 * 2 == 2, while luma gives 2 * 2 and stays as it is.
        const bool halfWidth = component.h_samp_factor * 2 == jpeg.max_h_samp_factor;
        const bool halfHeight = component.v_samp_factor * 2 == jpeg.max_v_samp_factor;
        // The real samples, without the filling of the last block. Widening has to stop at them,
        // or the filling would be blended into the picture's last column.
        const unsigned sampleWidth = component.downsampled_width;
        // The same limit downwards: rows below this one are filling.
        const unsigned lastRow = component.downsampled_height - 1;
        // Can be one longer than the picture is wide: 23 samples give 46 for a width of 45, and
        // the copy below drops the last.
        std::vector<std::uint8_t> wide(2 * std::size_t{sampleWidth});
        for (unsigned y = 0; y < height; ++y) {
            const std::uint8_t* row = sampleRow(y);
            if (halfHeight) {
                // Each row of chroma covers two rows of pixels, and each of these blends in the
                // chroma row on its own side: y = 4 takes row 2 with row 1, y = 5 takes row 2 with
                // row 3. At the top and the bottom there is no such row, so the near one stands in
                // for it: y = 0 takes row 0 twice, and y = 39 of 40 takes row 19 twice.
                const unsigned near = y / 2;
                const unsigned far =
                    y % 2 == 0 ? (near == 0 ? 0 : near - 1) : std::min(near + 1, lastRow);
                WidenRowPair(sampleRow(near), sampleRow(far), sampleWidth, wide.data());
                row = wide.data();
            } else if (halfWidth) {
                // Only the width is halved here, so row y of the samples belongs to row y of the
                // picture.
                WidenRow(sampleRow(y), sampleWidth, wide.data());
                row = wide.data();
            }
            full[c].insert(full[c].end(), row, row + width);
        }
    }
    // Finishing releases the coefficient arrays and the component descriptions, so it waits until
    // all components are rebuilt.
    jpeg_finish_decompress(&jpeg);

    Rebuilt rebuilt{{width, height, channels, {}}, {width, height, 3, {}}};
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            for (unsigned c = 0; c < channels; ++c) {
                // From one plane for each component to interleaved samples, the layout in which
                // libjpeg delivers its rows.
                rebuilt.components.samples.push_back(full[c][std::size_t{y} * width + x]);
            }
        }
    }
    if (channels == 3) {
        rebuilt.bgr.samples.resize(std::size_t{width} * height * 3);
        for (unsigned y = 0; y < height; ++y) {
            const std::size_t at = std::size_t{y} * width;
            ColoursOfRow(full[0].data() + at, full[1].data() + at, full[2].data() + at, width,
                         rebuilt.bgr.samples.data() + 3 * at);
        }
    }
    return rebuilt;
}

// Both pictures' first differing row, sample by sample.
std::string FirstDifferingRows(const Picture& libjpeg, const Picture& ours) {
    // Takes the sizes from the first picture alone, so it may be called only for two pictures of
    // equal size.
    const std::size_t rowBytes = std::size_t{libjpeg.width} * libjpeg.channels;
    std::ostringstream text;
    for (unsigned y = 0; y < libjpeg.height; ++y) {
        const auto* theirs = libjpeg.samples.data() + y * rowBytes;
        const auto* mine = ours.samples.data() + y * rowBytes;
        if (!std::equal(theirs, theirs + rowBytes, mine)) {
            text << "row " << y << " of " << libjpeg.width << " x " << libjpeg.height << ", "
                 << libjpeg.channels << " samples a pixel\n";
            for (const auto* row : {theirs, mine}) {
                text << (row == theirs ? "  libjpeg:" : "  steps:  ");
                for (std::size_t i = 0; i < rowBytes; ++i) {
                    text << (i % libjpeg.channels == 0 ? "  " : " ") << static_cast<int>(row[i]);
                }
                text << "\n";
            }
            // One row is enough for the message; later ones often follow from the same cause.
            break;
        }
    }
    return text.str();
}

// The sizes are asserted first, since the message reads both pictures with one size.
void ExpectSamePicture(const Picture& libjpeg, const Picture& ours) {
    ASSERT_EQ(libjpeg.width, ours.width);
    ASSERT_EQ(libjpeg.height, ours.height);
    ASSERT_EQ(libjpeg.channels, ours.channels);
    // Compares with == inside EXPECT_TRUE so that a failure prints the first differing row and not
    // both whole pictures.
    EXPECT_TRUE(libjpeg.samples == ours.samples) << FirstDifferingRows(libjpeg, ours);
}

// One picture to encode; each is tried at four qualities.
struct OracleCase {
    const char* name;
    Sampling sampling;
    unsigned width, height;
    bool noise;
};

// Sizes that leave partial blocks and partial chroma samples at the edges; the narrowest has
// three chroma samples a row, the widest rows long enough for the vectors.
const OracleCase kOracleCases[] = {
    {"grey noise", Sampling::kGrey, 37, 23, true},
    {"grey gradient", Sampling::kGrey, 130, 17, false},
    {"4:4:4 noise", Sampling::k444, 37, 23, true},
    {"4:4:4 gradient", Sampling::k444, 130, 17, false},
    {"4:2:2 narrowest noise", Sampling::k422, 6, 5, true},
    {"4:2:2 noise", Sampling::k422, 45, 19, true},
    {"4:2:2 gradient", Sampling::k422, 130, 17, false},
    {"4:2:0 narrowest noise", Sampling::k420, 5, 7, true},
    {"4:2:0 noise", Sampling::k420, 45, 19, true},
    {"4:2:0 gradient", Sampling::k420, 130, 17, false},
    {"4:2:0 gradient, even size", Sampling::k420, 48, 40, false},
};

TEST(JpegSamplesTest, StepsRebuildLibjpegsAccurateDecode) {
    OnEveryInstructionSet([] {
        // Starts again at 1 in each run of the body, so the same 44 pictures, eleven cases at four
        // qualities, are rebuilt each time.
        unsigned seed = 1;
        for (const OracleCase& c : kOracleCases) {
            // At 100 libjpeg's quantisation steps are all 1, which keeps nearly every coefficient;
            // at 25 they are twice the standard tables, which leaves many coefficients zero.
            for (const int quality : {25, 75, 95, 100}) {
                SCOPED_TRACE(std::string(c.name) + " at quality " + std::to_string(quality));
                const bool grey = c.sampling == Sampling::kGrey;
                const Picture picture =
                    MakePicture(c.width, c.height, grey ? 1 : 3, c.noise, seed++);
                const std::vector<unsigned char> file = Encode(picture, c.sampling, quality);
                const Rebuilt rebuilt = RebuildWithSteps(file);
                {
                    // The components are compared before the colours, which tells the stages
                    // apart: if these agree and the colours do not, the difference arises in
                    // ColoursOfRow.
                    SCOPED_TRACE(grey ? "grey samples" : "YCbCr samples");
                    ExpectSamePicture(DecodeWithLibjpeg(file, grey ? JCS_GRAYSCALE : JCS_YCbCr),
                                      rebuilt.components);
                }
                if (!grey) {
                    SCOPED_TRACE("blue, green, red");
                    // The file is decoded a second time because libjpeg gives one output colour
                    // space for each decompression.
                    ExpectSamePicture(DecodeWithLibjpeg(file, JCS_EXT_BGR), rebuilt.bgr);
                }
            }
        }
    });
}

}  // namespace
