#include "tools/HeadlessPaintDC.h"

CHeadlessPaintDC::CHeadlessPaintDC(HDC screen, POINT scroll, const RECT& client)
    : m_clip{client.left + scroll.x, client.top + scroll.y, client.right + scroll.x,
             client.bottom + scroll.y} {
    Attach(screen);
    SetViewportOrg(-scroll.x, -scroll.y);
}

// The screen's DC is the view's: it gets its origin back and stays alive.
CHeadlessPaintDC::~CHeadlessPaintDC() {
    SetViewportOrg(0, 0);
    Detach();
}

int CHeadlessPaintDC::GetClipBox(RECT* rect) const {
    *rect = m_clip;
    return SIMPLEREGION;
}
