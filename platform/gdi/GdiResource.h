// Inside platform/gdi only: what a GDI handle names in the object table.
#pragma once

#include "platform/WinTypes.h"

struct GdiResource {
    virtual ~GdiResource() = default;
    // A DC's own default objects: DeleteObject refuses them, DeleteDC removes them.
    bool stock = false;
};

struct SolidBrush : GdiResource {
    explicit SolidBrush(COLORREF c) : colour(c) {}
    COLORREF colour;
};
