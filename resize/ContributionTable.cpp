#include "resize/Resize.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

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
    m_spans = new (std::nothrow) SampleSpan[count]();
    if (!m_spans) {
        return;
    }

    const int lastSource = static_cast<int>(sourceLength - 1);
    const double offset = 0.5 / scale - 0.5;
    for (std::uint32_t n = 0; n < count; ++n) {
        SampleSpan& span = m_spans[n];
        span.weights = new (std::nothrow) double[static_cast<std::size_t>(m_window)];
        if (!span.weights) {
            Release();
            return;
        }
        const double centre = static_cast<double>(first + n) / scale + offset;
        span.first = std::max(0, static_cast<int>(std::floor(centre - support)));
        span.last = std::min(static_cast<int>(std::ceil(centre + support)), lastSource);
        if (span.last - span.first + 1 > m_window) {
            ++span.first;
        }

        double total = 0.0;
        for (int i = span.first; i <= span.last; ++i) {
            const double w = factor * kernel.Evaluate((centre - i) * factor);
            span.weights[i - span.first] = w;
            total = total + w;
        }
        if (total > 0.0 && total != 1.0) {
            for (int k = 0; k <= span.last - span.first; ++k) {
                span.weights[k] /= total;
            }
            int k = span.last - span.first;
            while (span.last > span.first && span.weights[k] == 0.0) {
                --span.last;
                --k;
            }
        }
        span.firstTap = span.first;
        span.lastTap = span.last;
        while (span.firstTap < span.lastTap && span.weights[span.firstTap - span.first] == 0.0) {
            ++span.firstTap;
        }
        while (span.lastTap > span.firstTap && span.weights[span.lastTap - span.first] == 0.0) {
            --span.lastTap;
        }
    }
}

CContributionTable::~CContributionTable() {
    Release();
}

void CContributionTable::Release() {
    if (!m_spans) {
        return;
    }
    for (std::uint32_t n = 0; n < m_length; ++n) {
        delete[] m_spans[n].weights;
    }
    delete[] m_spans;
    m_spans = nullptr;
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
