// The main frame of a viewer without a screen: it takes the zoom the worker sends.
#pragma once

#include "platform/thread/Messages.h"

class CHeadlessFrame : public CWindowHandle {
  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The divisor of the zoom text, or 0 while the text is blank.
    float ShownDivisor() const { return m_shownDivisor; }
    int ZoomMessages() const { return m_zoomMessages; }

  private:
    float m_shownDivisor = 0;
    int m_zoomMessages = 0;
};
