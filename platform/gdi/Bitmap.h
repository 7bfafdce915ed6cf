// A bitmap: a DIB section from CreateDIBSection, or one made like a DC's bitmap.
#pragma once

#include "platform/gdi/GdiObject.h"

class CDC;

class CBitmap : public CGdiObject {
  public:
    // Same pixel format (depth, palette, masks) as the bitmap selected into dc, pixels
    // zeroed. FALSE when this already holds a bitmap, the size is not positive or dc has no
    // DC.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
};
