// The filtered rescale engine: a picture resampled with a continuous kernel, one direction at
// a time, through an intermediate bitmap into the canvas.
//
// Only the window of the scaled picture that the canvas shows is computed. In a direction in
// which the scaled picture is larger than the canvas that window is the middle of it:
// (scaled - canvas) / 2 columns lie to its left and (scaled - canvas) / 2 rows below it. In the
// other directions the whole scaled picture is placed in the middle of the canvas. Each pixel
// of the window is the one that scaling the whole picture would give at that position.
#pragma once

#include "pixels/ScaleRequest.h"

#include <FreeImage.h>

#include <cstdint>
#include <span>

enum KernelType {
    KERNEL_BOX = 0,
    KERNEL_BICUBIC = 1,
    KERNEL_BILINEAR = 2,
    KERNEL_BSPLINE = 3,
    KERNEL_CATMULLROM = 4,
    KERNEL_LANCZOS3 = 5,
    KERNEL_BLACKMAN = 6,
    KERNEL_HERMITE = 7,
    KERNEL_QUADRATIC = 8,
};

// A filter kernel: a function of the signed distance x in source samples, zero beyond
// Support(). Immutable once made.
class CResampleKernel {
  public:
    explicit CResampleKernel(double support) : m_support(support) {}
    virtual ~CResampleKernel() = default;
    virtual double Evaluate(double x) const = 0;
    double Support() const { return m_support; }

    CResampleKernel(const CResampleKernel&) = delete;
    CResampleKernel& operator=(const CResampleKernel&) = delete;

  protected:
    double m_support;
};

class CBoxKernel : public CResampleKernel {
  public:
    using CResampleKernel::CResampleKernel;
    double Evaluate(double x) const override;
};

// Mitchell-Netravali; the coefficients of its two cubic pieces are fixed by B and C.
class CBicubicKernel : public CResampleKernel {
  public:
    CBicubicKernel(double support, double b = 1.0 / 3.0, double c = 1.0 / 3.0);
    double Evaluate(double x) const override;

  private:
    double m_p0, m_p2, m_p3;
    double m_q0, m_q1, m_q2, m_q3;
};

class CBilinearKernel : public CResampleKernel {
  public:
    using CResampleKernel::CResampleKernel;
    double Evaluate(double x) const override;
};

class CBSplineKernel : public CResampleKernel {
  public:
    using CResampleKernel::CResampleKernel;
    double Evaluate(double x) const override;
};

class CCatmullRomKernel : public CResampleKernel {
  public:
    using CResampleKernel::CResampleKernel;
    double Evaluate(double x) const override;
};

class CLanczos3Kernel : public CResampleKernel {
  public:
    using CResampleKernel::CResampleKernel;
    double Evaluate(double x) const override;
};

class CBlackmanKernel : public CResampleKernel {
  public:
    using CResampleKernel::CResampleKernel;
    double Evaluate(double x) const override;
};

class CHermiteKernel : public CResampleKernel {
  public:
    using CResampleKernel::CResampleKernel;
    double Evaluate(double x) const override;
};

class CQuadraticKernel : public CResampleKernel {
  public:
    using CResampleKernel::CResampleKernel;
    double Evaluate(double x) const override;
};

// The one list of kernels: every kernel type, its name and its default support.
struct KernelEntry {
    KernelType type;
    const char* name;
    double support;
    CResampleKernel* (*make)(double support);
};
std::span<const KernelEntry> ResampleKernels();

// A new kernel of the type with its default support, owned by the caller; null for a type
// outside 0 to 8 or when there is no memory.
CResampleKernel* CreateResampleKernel(int type);

// For each destination sample of a line, the span of source samples that contribute to it and
// their weights. A table may hold only the samples [first, first + count) of the destination
// line; indices are always those of the whole line.
//
// The table is two flat arrays: the bounds of every sample held, and one array of weights in
// rows of MostTaps(), a sample's taps from its first one and zeros after them. Both passes read
// a span's taps straight from its row.
class CContributionTable {
  public:
    // The source samples first..last contribute. The taps are those from the first weight that
    // is not zero to the last one (`first` alone when every weight is zero): a zero term leaves
    // a sum as it is, so the passes add only the taps and get the same bytes.
    struct SampleSpan {
        int first;
        int last;
        int firstTap;
        int taps;
    };

    CContributionTable(const CResampleKernel& kernel, std::uint32_t destinationLength,
                       std::uint32_t sourceLength);
    CContributionTable(const CResampleKernel& kernel, std::uint32_t destinationLength,
                       std::uint32_t sourceLength, std::uint32_t first, std::uint32_t count);
    ~CContributionTable();

    CContributionTable(const CContributionTable&) = delete;
    CContributionTable& operator=(const CContributionTable&) = delete;

    // False when the table could not get its memory or its window would not fit an int; such a
    // table holds no spans and its pass must fail.
    bool Built() const { return m_weights != nullptr; }

    const SampleSpan& Span(std::uint32_t u) const { return m_spans[u - m_first]; }
    // The weight of source sample i (First(u) <= i <= Last(u)) for destination sample u.
    double Weight(std::uint32_t u, int i) const;
    int First(std::uint32_t u) const { return Span(u).first; }
    int Last(std::uint32_t u) const { return Span(u).last; }
    // The most source samples that a span may cover.
    int Window() const { return m_window; }

    // The weights of sample u's taps, MostTaps() of them: its own, then zeros.
    const double* TapWeights(std::uint32_t u) const {
        return m_weights + std::size_t{u - m_first} * static_cast<std::size_t>(m_mostTaps);
    }
    // The taps of the widest span held: the stride of the weights.
    int MostTaps() const { return m_mostTaps; }

    // The source samples that the held spans read, as [first, last].
    int LowestSource() const;
    int HighestSource() const;

  private:
    void Release();

    SampleSpan* m_spans = nullptr;
    double* m_weights = nullptr;
    int m_window = 0;
    int m_mostTaps = 0;
    std::uint32_t m_length = 0;
    std::uint32_t m_first = 0;
};

// How a 16-bit canvas packs a pixel: the colour masks of the picture it shows.
struct CanvasMasks {
    unsigned red = FI16_555_RED_MASK;
    unsigned green = FI16_555_GREEN_MASK;
    unsigned blue = FI16_555_BLUE_MASK;
};

// The part of a bitmap pass's output that is computed: the destination rectangle
// [left, left + width) x [bottom, bottom + height) of the whole output (rows counted from the
// bottom), written at the destination bitmap's pixel (0, 0); and where the source bitmap's
// pixel (0, 0) lies in the whole source.
struct PassWindow {
    std::uint32_t left;
    std::uint32_t bottom;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t sourceLeft = 0;
    std::uint32_t sourceBottom = 0;
};

// True when the height is changed first: the intermediate of the width-first order would be
// the larger one (unsigned 32-bit products; a tie changes the width first).
bool ChangesHeightFirst(std::uint32_t width, std::uint32_t height, std::uint32_t scaledWidth,
                        std::uint32_t scaledHeight);

// The intermediate bitmap that a scale made, in pixels: it holds one band of canvas rows,
// which keeps it near the canvas's size whatever the zoom.
struct IntermediateSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Two separable passes with a kernel that it borrows. Sources are FIT_BITMAP of 1, 8, 24 or 32
// bits; a 1-bit source gives an 8-bit destination. A pass whose length stays copies instead of
// filtering (a 1-bit source becomes 0 and 255), and one that cannot store the source's pixels
// writes nothing. Each pass returns 1, or 0 when it could not get the memory for its table or
// its sums.
struct CanvasTarget;

class CFilteredScaler {
  public:
    explicit CFilteredScaler(const CResampleKernel* kernel) : m_kernel(kernel) {}
    virtual ~CFilteredScaler() = default;

    // The window of the picture scaled to scaledWidth x scaledHeight into a canvas that the
    // caller has filled with its background. 1 when both passes ran, 0 when the intermediate
    // bitmap or a table could not be made.
    int Scale(FIBITMAP* source, int scaledWidth, int scaledHeight, int canvasDepth, int canvasWidth,
              int canvasHeight, BYTE* canvasBits, const CanvasMasks& masks = CanvasMasks{}) const;
    // The same into a placed target: the canvas's window or a region's (CanvasTarget.h). The
    // size of the intermediate bitmap goes to `made` when it is given and the bitmap was made.
    int ScaleInto(FIBITMAP* source, std::uint32_t scaledWidth, std::uint32_t scaledHeight,
                  const CanvasTarget& target, IntermediateSize* made = nullptr) const;

    int ScaleRows(FIBITMAP* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                  FIBITMAP* destination, std::uint32_t destinationWidth,
                  std::uint32_t destinationHeight) const;
    int ScaleRows(FIBITMAP* source, std::uint32_t sourceWidth, FIBITMAP* destination,
                  std::uint32_t destinationWidth, const PassWindow& window) const;

    int ScaleColumns(FIBITMAP* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                     FIBITMAP* destination, std::uint32_t destinationWidth,
                     std::uint32_t destinationHeight) const;
    int ScaleColumns(FIBITMAP* source, std::uint32_t sourceHeight, FIBITMAP* destination,
                     std::uint32_t destinationHeight, const PassWindow& window) const;

    // The source is the whole intermediate picture (8, 24 or 32 bits); the canvas gets the
    // part of the scaled picture that it shows. A 16-bit canvas takes 24-bit sources, packed
    // with the masks.
    int ScaleRowsIntoCanvas(FIBITMAP* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                            std::uint32_t scaledWidth, std::uint32_t scaledHeight, int canvasDepth,
                            int canvasWidth, int canvasHeight, BYTE* canvasBits,
                            const CanvasMasks& masks = CanvasMasks{}) const;
    int ScaleColumnsIntoCanvas(FIBITMAP* source, std::uint32_t sourceWidth,
                               std::uint32_t sourceHeight, std::uint32_t scaledWidth,
                               std::uint32_t scaledHeight, int canvasDepth, int canvasWidth,
                               int canvasHeight, BYTE* canvasBits,
                               const CanvasMasks& masks = CanvasMasks{}) const;

  private:
    const CResampleKernel* m_kernel;
};

// The engine's entry. Refuses 4-bit and colour-palette pictures with a message; filters a
// 16-bit picture from a 24-bit copy and writes it in the canvas's 16-bit format. 1 when the
// window was written into the canvas, 0 otherwise.
int ScaleFiltered(FIBITMAP* source, int scaledWidth, int scaledHeight, unsigned kernelType,
                  int canvasDepth, int canvasWidth, int canvasHeight, BYTE* canvasBits);
// The same for any request, a region's too: its target gets the window it shows.
int ScaleFiltered(const ScaleRequest& request, unsigned kernelType, int canvasDepth);
