/*
 * Gives the weight of a source sample from its distance, and makes the kernels by type number. One
 * table feeds both the listing and the creation. The box, bilinear, Lanczos, Blackman and Hermite
 * formulas cut off at the support they are given, while the others have their limits written into
 * their pieces, so a new support value does not reshape them.
 */
#include "resize/Resize.h"

#include <array>
#include <cmath>
#include <new>

namespace {

constexpr double kPi = 3.141592653589793;

double Sinc(double t) {
    // The limit at zero, where the quotient would be 0 / 0.
    if (t == 0.0) {
        return 1.0;
    }
    return std::sin(kPi * t) / (kPi * t);
}

template <class Kernel>
CResampleKernel* Make(double support) {
    // A failed allocation gives null instead of an exception, and CreateResampleKernel hands that
    // null on.
    return new (std::nothrow) Kernel(support);
}

// Creation searches by type, so row order matters only to the listing. Keep the array size equal
// to the rows: a larger one adds a blank entry with null pointers.
constexpr std::array<KernelEntry, 9> kKernels{{
    {KERNEL_BOX, "box", 0.5, Make<CBoxKernel>},
    {KERNEL_BICUBIC, "bicubic", 2.0, Make<CBicubicKernel>},
    {KERNEL_BILINEAR, "bilinear", 1.0, Make<CBilinearKernel>},
    {KERNEL_BSPLINE, "bspline", 2.0, Make<CBSplineKernel>},
    {KERNEL_CATMULLROM, "catmullrom", 2.0, Make<CCatmullRomKernel>},
    {KERNEL_LANCZOS3, "lanczos3", 3.0, Make<CLanczos3Kernel>},
    // One source sample wide: a window, not a wide low-pass.
    {KERNEL_BLACKMAN, "blackman", 0.5, Make<CBlackmanKernel>},
    {KERNEL_HERMITE, "hermite", 1.0, Make<CHermiteKernel>},
    {KERNEL_QUADRATIC, "quadratic", 1.5, Make<CQuadraticKernel>},
}};

}  // namespace

std::span<const KernelEntry> ResampleKernels() {
    return kKernels;
}

CResampleKernel* CreateResampleKernel(int type) {
    for (const KernelEntry& entry : kKernels) {
        if (entry.type == type) {
            return entry.make(entry.support);
        }
    }
    return nullptr;
}

double CBoxKernel::Evaluate(double x) const {
    return std::fabs(x) <= m_support ? 1.0 : 0.0;
}

// With b = c = 1/3 the inner piece is 8/9 - 2a² + 7a³/6, and both pieces give 1/18 at a = 1, so
// they join there. The inner piece has no linear term, which keeps the peak flat.
CBicubicKernel::CBicubicKernel(double support, double b, double c)
    : CResampleKernel(support),
      m_p0((6 - 2 * b) / 6),
      m_p2((-18 + 12 * b + 6 * c) / 6),
      m_p3((12 - 9 * b - 6 * c) / 6),
      m_q0((8 * b + 24 * c) / 6),
      m_q1((-12 * b - 48 * c) / 6),
      m_q2((6 * b + 30 * c) / 6),
      m_q3((-b - 6 * c) / 6) {}

double CBicubicKernel::Evaluate(double x) const {
    const double a = std::fabs(x);
    if (a < 1) {
        return m_p0 + a * a * (m_p2 + a * m_p3);
    }
    if (a < 2) {
        return m_q0 + a * (m_q1 + a * (m_q2 + a * m_q3));
    }
    return 0.0;
}

double CBilinearKernel::Evaluate(double x) const {
    const double a = std::fabs(x);
    return a < m_support ? m_support - a : 0.0;
}

double CBSplineKernel::Evaluate(double x) const {
    const double a = std::fabs(x);
    if (a < 1) {
        // The weights at distances 0 and 1 are 4/6 and 1/6, so even a sample that lines up is
        // mixed with its neighbours.
        return (3 * a * a * a - 6 * a * a + 4) / 6;
    }
    if (a < 2) {
        const double t = 2 - a;
        return t * t * t / 6;
    }
    return 0.0;
}

// Evaluated on the signed distance: each piece is its own polynomial in x.
double CCatmullRomKernel::Evaluate(double x) const {
    if (x < -2) {
        return 0.0;
    }
    // The pieces give 1 at zero and 0 at the other whole distances; between 1 and 2 they go
    // negative, -0.0625 at 1.5.
    if (x < -1) {
        return (x * x * x + 5 * x * x + 8 * x + 4) / 2;
    }
    if (x < 0) {
        return (-3 * x * x * x - 5 * x * x + 2) / 2;
    }
    if (x < 1) {
        return (3 * x * x * x - 5 * x * x + 2) / 2;
    }
    if (x < 2) {
        return (-x * x * x + 5 * x * x - 8 * x + 4) / 2;
    }
    return 0.0;
}

double CLanczos3Kernel::Evaluate(double x) const {
    const double a = std::fabs(x);
    // The second factor is stretched to reach zero at the support, which fades the edge out.
    return a < m_support ? Sinc(a) * Sinc(a / m_support) : 0.0;
}

double CBlackmanKernel::Evaluate(double x) const {
    if (std::fabs(x) > m_support) {
        return 0.0;
    }
    // The divisor is the full width, 1 for a support of 0.5: the weight falls from 1 at the centre
    // to 0.42 - 0.5 + 0.08 = 0 at the edge.
    const double t = x / ((2 * m_support + 1) - 1);
    return 0.42 + 0.5 * std::cos(2 * kPi * t) + 0.08 * std::cos(4 * kPi * t);
}

double CHermiteKernel::Evaluate(double x) const {
    const double a = std::fabs(x);
    // The cubic reaches 0 at distance 1, which is the support in the table.
    return a < m_support ? 2 * a * a * a - 3 * a * a + 1 : 0.0;
}

double CQuadraticKernel::Evaluate(double x) const {
    const double a = std::fabs(x);
    if (a < 0.5) {
        return 0.75 - a * a;
    }
    if (a < 1.5) {
        // Both pieces give 0.5 at a = 0.5, and this one falls to 0 at 1.5.
        const double t = a - 1.5;
        return t * t / 2;
    }
    return 0.0;
}
