// The contribution table as two flat arrays: the bounds of every destination sample, and its
// tap weights in rows of one stride, zero after a sample's own taps. The passes read both as
// they are.
#include "resize/Resize.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// The weights of one span, normalised when their total is neither exactly 1 nor below 0, and
// its trailing zeros then dropped. `weights` holds the window of the span's first sample.
void Weigh(const CResampleKernel& kernel, double centre, double factor, double* weights,
           CContributionTable::SampleSpan& span) {
    double total = 0.0;
    for (int i = span.first; i <= span.last; ++i) {
        const double w = factor * kernel.Evaluate((centre - i) * factor);
        weights[i - span.first] = w;
        total = total + w;
    }
    if (total > 0.0 && total != 1.0) {
        for (int k = 0; k <= span.last - span.first; ++k) {
            weights[k] /= total;
        }
        int k = span.last - span.first;
        while (span.last > span.first && weights[k] == 0.0) {
            --span.last;
            --k;
        }
    }
}

// The taps: from the first weight that is not zero to the last one.
void FindTaps(const double* weights, CContributionTable::SampleSpan& span) {
    int firstTap = span.first;
    int lastTap = span.last;
    while (firstTap < lastTap && weights[firstTap - span.first] == 0.0) {
        ++firstTap;
    }
    while (lastTap > firstTap && weights[lastTap - span.first] == 0.0) {
        --lastTap;
    }
    span.firstTap = firstTap;
    span.taps = lastTap - firstTap + 1;
}

}  // namespace

CContributionTable::CContributionTable(const CResampleKernel& kernel,
                                       std::uint32_t destinationLength, std::uint32_t sourceLength)
    : CContributionTable(kernel, destinationLength, sourceLength, 0, destinationLength) {}

CContributionTable::CContributionTable(const CResampleKernel& kernel,
                                       std::uint32_t destinationLength, std::uint32_t sourceLength,
                                       std::uint32_t first, std::uint32_t count)
    : m_length(count), m_first(first) {
    const double scale = static_cast<double>(destinationLength) / static_cast<double>(sourceLength);
    double support = kernel.Support();
    double factor = 1.0;
    if (scale < 1.0) {
        support = support / scale;
        factor = scale;
    }
    const double window = 2.0 * std::ceil(support) + 1.0;
    if (window > INT_MAX) {
        return;
    }
    m_window = static_cast<int>(window);
    const auto rowLength = static_cast<std::size_t>(m_window);
    if (count > SIZE_MAX / sizeof(double) / rowLength) {
        return;
    }
    m_spans = new (std::nothrow) SampleSpan[count]();
    // Built in rows of the window first; the rows close up to the widest span's taps after.
    m_weights = new (std::nothrow) double[std::size_t{count} * rowLength];
    if (!m_spans || !m_weights) {
        Release();
        return;
    }

    const int lastSource = static_cast<int>(sourceLength - 1);
    const double offset = 0.5 / scale - 0.5;
    for (std::uint32_t n = 0; n < count; ++n) {
        SampleSpan& span = m_spans[n];
        double* weights = m_weights + n * rowLength;
        const double centre = static_cast<double>(first + n) / scale + offset;
        span.first = std::max(0, static_cast<int>(std::floor(centre - support)));
        span.last = std::min(static_cast<int>(std::ceil(centre + support)), lastSource);
        if (span.last - span.first + 1 > m_window) {
            ++span.first;
        }
        Weigh(kernel, centre, factor, weights, span);
        FindTaps(weights, span);
        m_mostTaps = std::max(m_mostTaps, span.taps);
    }
    // A row of the taps never reaches past its own window row, so each row moves down into
    // room that no later row still needs.
    const auto taps = static_cast<std::size_t>(m_mostTaps);
    for (std::uint32_t n = 0; n < count; ++n) {
        const SampleSpan& span = m_spans[n];
        double* row = m_weights + n * taps;
        std::memmove(row, m_weights + n * rowLength + (span.firstTap - span.first),
                     static_cast<std::size_t>(span.taps) * sizeof(double));
        std::fill(row + span.taps, row + taps, 0.0);
    }
}

CContributionTable::~CContributionTable() {
    Release();
}

void CContributionTable::Release() {
    delete[] m_spans;
    delete[] m_weights;
    m_spans = nullptr;
    m_weights = nullptr;
}

double CContributionTable::Weight(std::uint32_t u, int i) const {
    const SampleSpan& span = Span(u);
    const int k = i - span.firstTap;
    return k >= 0 && k < span.taps ? TapWeights(u)[k] : 0.0;
}

int CContributionTable::LowestSource() const {
    int lowest = INT_MAX;
    for (std::uint32_t n = 0; n < m_length; ++n) {
        lowest = std::min(lowest, m_spans[n].first);
    }
    return lowest;
}

int CContributionTable::HighestSource() const {
    int highest = 0;
    for (std::uint32_t n = 0; n < m_length; ++n) {
        highest = std::max(highest, m_spans[n].last);
    }
    return highest;
}
