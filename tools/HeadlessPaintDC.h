// The paint DC of the headless view: the screen's DC with the viewport origin at minus the
// scroll position, so its clip box (the part being repainted) is in logical coordinates.
#pragma once

#include "platform/gdi/DC.h"

class CHeadlessPaintDC : public CDC {
  public:
    CHeadlessPaintDC(HDC screen, POINT scroll, const RECT& client);
    ~CHeadlessPaintDC() override;

    int GetClipBox(RECT* rect) const override;

  private:
    RECT m_clip;
};
