// A brush, of one colour: what PatBlt paints with.
#pragma once

#include "platform/gdi/GdiObject.h"

class CBrush : public CGdiObject {
  public:
    // FALSE when this already holds a brush.
    BOOL CreateSolidBrush(COLORREF colour);
};
