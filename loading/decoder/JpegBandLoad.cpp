#include "loading/decoder/JpegBandLoad.h"

#include "kernels/InstructionSet.h"
#include "loading/decoder/JpegCoefficientRows.h"
#include "loading/decoder/JpegDecompression.h"
#include "loading/decoder/JpegFileSource.h"
#include "loading/decoder/JpegSamples.h"
#include "loading/decoder/JpegScanDecode.h"

#include <pthread.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The most bands a picture is cut into. Each band faults its pages of the answer file in, and
// the faults of one file wait for one another at its page lock: past six bands they add
// processor time and no speed (a 6000 x 4000 progressive JPEG took 0.82 x the processor time
// of fifteen bands, in the same time).
constexpr unsigned kMaxBands = 6;
constexpr std::size_t kHelperStack = std::size_t{256} << 10;
// About what one store of rows takes: few enough stores that their calls cost nothing, and a
// batch small enough to stay in the processor's cache until it is stored.
constexpr std::size_t kStoredBytes = std::size_t{256} << 10;
constexpr int kBlockSide = DCTSIZE;
// A reconstruction of chroma upsampling that libjpeg does smoothly only from this width on.
constexpr unsigned kLeastSmoothWidth = 3;

// Each call into libjpeg that may fail has a frame of its own with nothing to destroy in it,
// since the jump back skips destructors.
bool ReadHeader(jpeg_decompress_struct* info, JpegErrors* errors) {
    if (setjmp(errors->exit)) {
        return false;
    }
    jpeg_read_header(info, TRUE);
    return !errors->warned;
}

bool ReadCoefficients(jpeg_decompress_struct* info, JpegErrors* errors, jvirt_barray_ptr** arrays) {
    if (setjmp(errors->exit)) {
        return false;
    }
    *arrays = jpeg_read_coefficients(info);
    return *arrays != nullptr && !errors->warned;
}

bool RowsOf(jpeg_decompress_struct* info, JpegErrors* errors, jvirt_barray_ptr array,
            JDIMENSION rows, JBLOCKROW* into) {
    if (setjmp(errors->exit)) {
        return false;
    }
    for (JDIMENSION row = 0; row < rows; ++row) {
        into[row] = info->mem->access_virt_barray(reinterpret_cast<j_common_ptr>(info), array, row,
                                                  1, FALSE)[0];
    }
    return true;
}

// How one component's samples relate to the picture's pixels.
struct Component {
    int index = 0;
    // libjpeg's own, whose quantization table is set once the component's first scan starts.
    const jpeg_component_info* info = nullptr;
    std::uint32_t blocksAcross = 0;
    std::uint32_t samplesAcross = 0;  // before upsampling: libjpeg's downsampled width
    std::uint32_t samplesDown = 0;
    unsigned across = 1;  // pixels a sample covers across: 1 or 2
    unsigned down = 1;    // and down
};

struct Picture {
    std::vector<Component> components;
    CoefficientRows* coefficients = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rowsPerBand = 0;  // pixel rows of each band but the last
    BYTE* bits = nullptr;
    std::size_t pitch = 0;
    const JpegBandLoad* load = nullptr;
    // Whether rows reach the pixels through the load's storeRows. A file takes one write at a
    // time and the writers that wait for it spin, so bands rebuilt side by side write into the
    // block itself, whose pages each thread fills on its own.
    bool throughStore = true;
};

// The sample rows of one component that a band reads, each block row rebuilt once when first
// read, after which its coefficients are released. Rows are read in order, and at most two
// block rows at once, so three are kept.
class SampleRows {
  public:
    SampleRows(const Component& component, CoefficientRows& coefficients)
        : m_component(component),
          m_coefficients(coefficients),
          m_stride(std::size_t{component.blocksAcross} * kBlockSide),
          m_samples(3 * kBlockSide * m_stride) {}

    // Null when the coefficients are not there: the decode failed.
    const std::uint8_t* Row(std::uint32_t row) {
        const std::uint32_t blockRow = row / kBlockSide;
        const unsigned slot = blockRow % 3;
        std::uint8_t* samples = m_samples.data() + slot * kBlockSide * m_stride;
        if (m_held[slot] != blockRow) {
            const JBLOCK* blocks = m_coefficients.Row(m_component.index, blockRow);
            const JQUANT_TBL* steps = m_component.info->quant_table;
            if (!blocks || !steps) {
                return nullptr;
            }
            InverseTransformBlocks(blocks[0], m_component.blocksAcross, steps->quantval, samples,
                                   static_cast<std::ptrdiff_t>(m_stride));
            m_coefficients.Release(m_component.index, blockRow + 1);
            m_held[slot] = blockRow;
        }
        return samples + (row % kBlockSide) * m_stride;
    }

  private:
    const Component& m_component;
    CoefficientRows& m_coefficients;
    std::size_t m_stride;
    std::vector<std::uint8_t> m_samples;
    std::uint32_t m_held[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
};

// Chroma of pixel row `y`, whole: libjpeg upsamples halved rows from the sample row the pixel
// row lies in and the one on its side, the first and last real rows standing in past the edges.
// Null when the coefficients are not there.
const std::uint8_t* WholeChroma(const Component& component, SampleRows& rows, std::uint32_t y,
                                std::uint8_t* wide) {
    if (component.down == 1) {
        const std::uint8_t* row = rows.Row(y);
        if (component.across == 1 || !row) {
            return row;
        }
        WidenRow(row, component.samplesAcross, wide);
        return wide;
    }
    const std::uint32_t near = y / 2;
    const std::uint32_t far =
        y % 2 == 0 ? (near == 0 ? 0 : near - 1) : std::min(near + 1, component.samplesDown - 1);
    // The row below is read first: it is the later one to be decoded.
    const std::uint8_t* farRow = rows.Row(far);
    const std::uint8_t* nearRow = rows.Row(near);
    if (!farRow || !nearRow) {
        return nullptr;
    }
    WidenRowPair(nearRow, farRow, component.samplesAcross, wide);
    return wide;
}

// Whether every row of the band was rebuilt.
bool RebuildBand(const Picture& picture, unsigned band) {
    const std::uint32_t first = band * picture.rowsPerBand;
    const std::uint32_t end = std::min(picture.height, first + picture.rowsPerBand);
    std::vector<SampleRows> rows;
    for (const Component& component : picture.components) {
        rows.emplace_back(component, *picture.coefficients);
    }
    const std::size_t wideBytes = 2 * std::size_t{picture.components[0].samplesAcross} + 32;
    std::vector<std::uint8_t> blueWide(wideBytes);
    std::vector<std::uint8_t> redWide(wideBytes);
    const auto* storeRows =
        picture.throughStore && picture.load->storeRows ? &picture.load->storeRows : nullptr;
    // Rows that are stored gather in a buffer, whose padding stays zero, in the pixels' own
    // bottom-up order: the band's first row at the buffer's end, so that one store takes them.
    const std::size_t batchRows =
        storeRows ? std::max<std::size_t>(1, kStoredBytes / picture.pitch) : 0;
    std::vector<BYTE> stored(batchRows * picture.pitch);
    for (std::uint32_t y = first; y < end; ++y) {
        const std::size_t offset = std::size_t{picture.height - 1 - y} * picture.pitch;
        const std::size_t inBatch = storeRows ? (y - first) % batchRows : 0;
        BYTE* pixels = storeRows ? stored.data() + (batchRows - 1 - inBatch) * picture.pitch
                                 : picture.bits + offset;
        if (picture.components.size() == 1) {
            const std::uint8_t* grey = rows[0].Row(y);
            if (!grey) {
                return false;
            }
            std::copy_n(grey, picture.width, pixels);
        } else {
            const std::uint8_t* blue =
                WholeChroma(picture.components[1], rows[1], y, blueWide.data());
            const std::uint8_t* red =
                WholeChroma(picture.components[2], rows[2], y, redWide.data());
            const std::uint8_t* luma = rows[0].Row(y);
            if (!blue || !red || !luma) {
                return false;
            }
            ColoursOfRow(luma, blue, red, picture.width, pixels);
        }
        const bool batchEnds = inBatch + 1 == batchRows || y + 1 == end;
        if (storeRows && batchEnds &&
            !(*storeRows)(picture.bits, offset, pixels, (inBatch + 1) * picture.pitch)) {
            return false;
        }
    }
    return true;
}

// Work on a thread of its own, with a small stack; where the thread cannot start, the work is
// done by whoever joins it.
class HelperThread {
  public:
    explicit HelperThread(std::function<bool()> work) : m_work(std::move(work)) {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) == 0) {
            m_started = pthread_attr_setstacksize(&attributes, kHelperStack) == 0 &&
                        pthread_create(&m_thread, &attributes, Run, this) == 0;
            pthread_attr_destroy(&attributes);
        }
    }
    ~HelperThread() { Join(); }
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    bool Started() const { return m_started; }

    // Whether the work succeeded.
    bool Join() {
        if (m_started) {
            pthread_join(m_thread, nullptr);
            m_started = false;
        } else if (m_work) {
            m_done = m_work();
        }
        m_work = nullptr;
        return m_done;
    }

  private:
    static void* Run(void* self) {
        auto* helper = static_cast<HelperThread*>(self);
        helper->m_done = helper->m_work();
        return nullptr;
    }

    std::function<bool()> m_work;
    pthread_t m_thread{};
    bool m_started = false;
    bool m_done = false;
};

// The bands of a decoded picture, the first on this thread, the others on helpers.
bool RebuildInBands(const Picture& picture, unsigned bands) {
    std::vector<std::unique_ptr<HelperThread>> helpers;
    for (unsigned band = 1; band < bands; ++band) {
        helpers.push_back(std::make_unique<HelperThread>(
            [&picture, band] { return RebuildBand(picture, band); }));
    }
    bool rebuilt = RebuildBand(picture, 0);
    for (const std::unique_ptr<HelperThread>& helper : helpers) {
        rebuilt = helper->Join() && rebuilt;
    }
    return rebuilt;
}

// Whether every component is one this reconstruction handles as libjpeg would.
bool Handled(const jpeg_decompress_struct& info) {
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1;
    const bool colour = info.jpeg_color_space == JCS_YCbCr && info.num_components == 3;
    if (info.data_precision != 8 || (!grey && !colour) || info.image_width == 0 ||
        info.image_height == 0) {
        return false;
    }
    if (grey) {
        return true;
    }
    const jpeg_component_info* luma = &info.comp_info[0];
    if (luma->h_samp_factor != info.max_h_samp_factor ||
        luma->v_samp_factor != info.max_v_samp_factor) {
        return false;
    }
    for (int c = 1; c < 3; ++c) {
        const jpeg_component_info& chroma = info.comp_info[c];
        const int across = info.max_h_samp_factor / chroma.h_samp_factor;
        const int down = info.max_v_samp_factor / chroma.v_samp_factor;
        const bool whole = across * chroma.h_samp_factor == info.max_h_samp_factor &&
                           down * chroma.v_samp_factor == info.max_v_samp_factor;
        // Halved down but not across is upsampled by another filter, not written here.
        const bool known =
            (across == 1 && down == 1) || (across == 2 && down == 1) || (across == 2 && down == 2);
        if (!whole || !known || (across == 2 && chroma.downsampled_width < kLeastSmoothWidth)) {
            return false;
        }
    }
    return true;
}

// A progressive file whose scans stop short of a low coefficient's last bit is smoothed by
// libjpeg across blocks, which is not written here.
bool FullyDecoded(const jpeg_decompress_struct& info) {
    if (!info.progressive_mode) {
        return true;
    }
    for (int c = 0; c < info.num_components; ++c) {
        for (int k = 0; k < 10; ++k) {
            if (info.coef_bits[c][k] != 0) {
                return false;
            }
        }
    }
    return true;
}

std::uint64_t CoefficientBytes(const jpeg_decompress_struct& info) {
    std::uint64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        bytes += std::uint64_t{info.comp_info[c].width_in_blocks} *
                 info.comp_info[c].height_in_blocks * sizeof(JBLOCK);
    }
    return bytes;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The picture's bitmap as FreeImage's accurate load makes it: bottom-up rows of blue, green
// and red, or grey levels through a grey palette, with the header load's metadata, profile and
// resolution.
FIBITMAP* Wrapped(const Picture& picture, bool grey, FIBITMAP* header) {
    FIBITMAP* bitmap = FreeImage_ConvertFromRawBitsEx(
        FALSE, picture.bits, FIT_BITMAP, static_cast<int>(picture.width),
        static_cast<int>(picture.height), static_cast<int>(picture.pitch), grey ? 8 : 24,
        FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
    if (!bitmap) {
        return nullptr;
    }
    if (grey) {
        RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        for (unsigned level = 0; level < 256; ++level) {
            const auto value = static_cast<BYTE>(level);
            palette[level] = {value, value, value, 0};
        }
    }
    FreeImage_CloneMetadata(bitmap, header);
    const FIICCPROFILE* profile = FreeImage_GetICCProfile(header);
    if (profile->data && profile->size > 0) {
        FreeImage_CreateICCProfile(bitmap, profile->data, static_cast<long>(profile->size));
        FreeImage_GetICCProfile(bitmap)->flags = profile->flags;
    }
    FreeImage_SetDotsPerMeterX(bitmap, FreeImage_GetDotsPerMeterX(header));
    FreeImage_SetDotsPerMeterY(bitmap, FreeImage_GetDotsPerMeterY(header));
    return bitmap;
}

std::vector<Component> ComponentsOf(const jpeg_decompress_struct& info) {
    std::vector<Component> components;
    const bool grey = info.num_components == 1;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& from = info.comp_info[c];
        Component component;
        component.index = c;
        component.info = &from;
        component.blocksAcross = from.width_in_blocks;
        component.samplesAcross = from.downsampled_width;
        component.samplesDown = from.downsampled_height;
        if (!grey) {
            component.across = static_cast<unsigned>(info.max_h_samp_factor / from.h_samp_factor);
            component.down = static_cast<unsigned>(info.max_v_samp_factor / from.v_samp_factor);
        }
        components.push_back(component);
    }
    return components;
}

// A file of one scan: its coefficients are decoded on this thread into a ring of coefficient
// rows, by JpegScanDecode where it takes the scan and by libjpeg otherwise, and one helper
// rebuilds the picture a row behind; with the vector steps one thread keeps pace. Whether the
// picture was rebuilt.
bool RebuildBehindTheDecode(Decompression& decompression, Picture& picture) {
    CoefficientRing ring(decompression.info);
    // Before the helper starts: the rebuild reads the quantization tables this sets.
    JpegScanDecode scan;
    const bool own = scan.Prepare(decompression.info);
    picture.coefficients = &ring;
    picture.rowsPerBand = picture.height;
    // A rebuild that fails lets the decode go, which would wait for it otherwise.
    HelperThread follower([&] {
        const bool rebuilt = RebuildBand(picture, 0);
        if (!rebuilt) {
            ring.Abandon();
        }
        return rebuilt;
    });
    jvirt_barray_ptr* arrays = nullptr;
    // Without its reader the ring would stop the decode once full.
    const bool decoded =
        follower.Started() &&
        (own ? scan.Decode(ring) && !decompression.errors.warned
             : ReadCoefficients(&decompression.info, &decompression.errors, &arrays));
    if (decoded) {
        ring.Finish();
    } else {
        ring.Abandon();
    }
    return follower.Join() && decoded;
}

// Any other file: libjpeg decodes all of it, then the picture is rebuilt in bands, one a thread.
// Whether it was.
bool RebuildAfterTheDecode(Decompression& decompression, Picture& picture) {
    jpeg_decompress_struct& info = decompression.info;
    jvirt_barray_ptr* arrays = nullptr;
    if (!ReadCoefficients(&info, &decompression.errors, &arrays) || !FullyDecoded(info)) {
        return false;
    }
    std::vector<std::vector<JBLOCKROW>> rows(static_cast<std::size_t>(info.num_components));
    for (int c = 0; c < info.num_components; ++c) {
        auto& component = rows[static_cast<std::size_t>(c)];
        component.resize(info.comp_info[c].height_in_blocks);
        if (!RowsOf(&info, &decompression.errors, arrays[c], info.comp_info[c].height_in_blocks,
                    component.data())) {
            return false;
        }
    }
    WholeCoefficients whole(std::move(rows));
    picture.coefficients = &whole;
    // Bands are whole rows of blocks of the largest component, so no band shares a block row.
    const std::uint32_t blockRowPixels = static_cast<std::uint32_t>(
        kBlockSide * (info.num_components == 1 ? 1 : info.max_v_samp_factor));
    const std::uint32_t blockRows = (picture.height + blockRowPixels - 1) / blockRowPixels;
    const unsigned bands =
        std::clamp<unsigned>(std::min(picture.load->threads, kMaxBands), 1, blockRows);
    picture.rowsPerBand = (blockRows + bands - 1) / bands * blockRowPixels;
    const unsigned bandCount = (picture.height + picture.rowsPerBand - 1) / picture.rowsPerBand;
    picture.throughStore = bandCount == 1;
    return RebuildInBands(picture, bandCount);
}

}  // namespace

FIBITMAP* LoadJpegInBands(const char* path, const JpegBandLoad& load) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file || !load.header) {
        return nullptr;
    }
    Decompression decompression;
    jpeg_decompress_struct& info = decompression.info;
    const JpegFileSource source(info, file.get());
    if (!ReadHeader(&info, &decompression.errors) || !Handled(info)) {
        return nullptr;
    }
    Picture picture;
    picture.width = info.image_width;
    picture.height = info.image_height;
    picture.components = ComponentsOf(info);
    const bool grey = info.num_components == 1;
    picture.pitch = (std::size_t{picture.width} * (grey ? 1 : 3) + 3) & ~std::size_t{3};
    const std::size_t pixelBytes = picture.pitch * picture.height;
    const bool behind = jpeg_has_multiple_scans(&info) == FALSE && RunsAvx2();
    if ((behind ? 0 : CoefficientBytes(info)) + pixelBytes > load.memoryBytes) {
        return nullptr;
    }
    picture.load = &load;
    picture.bits = static_cast<BYTE*>(load.allocatePixels(pixelBytes));
    if (!picture.bits) {
        return nullptr;
    }
    const bool rebuilt = behind ? RebuildBehindTheDecode(decompression, picture)
                                : RebuildAfterTheDecode(decompression, picture);
    FIBITMAP* bitmap = rebuilt ? Wrapped(picture, grey, load.header) : nullptr;
    if (!bitmap) {
        load.releasePixels(picture.bits);
    }
    return bitmap;
}
