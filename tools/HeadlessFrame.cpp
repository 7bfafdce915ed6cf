/*
 * Keeps the last zoom sent: wParam carries the divisor's float bits, and a nonzero lParam blanks
 * it to 0.
 */
#include "tools/HeadlessFrame.h"

#include "display/DisplayMessages.h"

#include <bit>
#include <cstdint>

LRESULT CHeadlessFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SHOW_ZOOM) {
        ++m_zoomMessages;
        m_shownDivisor = lParam ? 0.0f : std::bit_cast<float>(static_cast<std::uint32_t>(wParam));
    }
    return 0;
}
