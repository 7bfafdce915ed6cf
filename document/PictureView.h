// What the document needs of the view that shows its picture: the two memory DCs that the
// display worker draws into, and emptying the view's scroll extent.
#pragma once

#include "platform/gdi/DC.h"

class CPictureView {
  public:
    virtual HDC CanvasDC() = 0;
    virtual HDC RegionDC() = 0;
    virtual void ResetScrollSizes() = 0;

  protected:
    ~CPictureView() = default;
};
