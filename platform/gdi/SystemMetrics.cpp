/*
 * Holds four window measurements, each in its own atomic, so reads and writes need no lock. Metric
 * maps an index to its atomic for getter and setter alike.
 */
#include "platform/gdi/SystemMetrics.h"

#include <atomic>

namespace {

// A common desktop scroll bar until the shell measures its own style.
std::atomic<int> verticalScrollWidth{17};
std::atomic<int> horizontalScrollHeight{17};
std::atomic<int> frameWidth{4};
std::atomic<int> frameHeight{4};

// Null for an unknown index: the getter then answers 0 and the setter drops the value.
std::atomic<int>* Metric(int index) {
    switch (index) {
        case SM_CXVSCROLL:
            return &verticalScrollWidth;
        case SM_CYHSCROLL:
            return &horizontalScrollHeight;
        case SM_CXFRAME:
            return &frameWidth;
        case SM_CYFRAME:
            return &frameHeight;
        default:
            return nullptr;
    }
}

}  // namespace

int GetSystemMetrics(int index) {
    std::atomic<int>* metric = Metric(index);
    return metric ? metric->load() : 0;
}

void SetSystemMetric(int index, int value) {
    if (std::atomic<int>* metric = Metric(index)) {
        metric->store(value);
    }
}
