// A GDI object held by its handle, deleted with its holder unless detached first.
#pragma once

#include "platform/gdi/GdiHandles.h"

class CGdiObject {
  public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // FALSE when this already holds an object or the handle names none.
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    // The handle is forgotten in any case. A bitmap still selected into a DC stops being
    // reachable by its handle at once; its pixels last until the DC lets it go.
    BOOL DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

  private:
    HGDIOBJ m_hObject = nullptr;
};
