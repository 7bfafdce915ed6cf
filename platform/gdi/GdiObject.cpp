/*
 * Owns at most one handle of a bitmap or brush: Attach takes it over, Detach gives it up, and the
 * destructor deletes what is still held.
 */
#include "platform/gdi/GdiObject.h"

#include "platform/gdi/DibSection.h"
#include "platform/gdi/GdiObjectTable.h"

#include <utility>

CGdiObject::~CGdiObject() {
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ object) {
    // Refusing a second handle keeps the first from being lost undeleted.
    if (m_hObject || !GdiObjectTable::Instance().Find(object)) {
        return FALSE;
    }
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    return std::exchange(m_hObject, nullptr);
}

BOOL CGdiObject::DeleteObject() {
    // The handle is let go even when the deletion is then refused.
    HGDIOBJ object = Detach();
    GdiObjectTable& table = GdiObjectTable::Instance();
    const std::shared_ptr<GdiResource> found = table.Find(object);
    // DCs go through DeleteDC, and a DC's own objects go with it.
    if (!found || found->stock ||
        !(std::dynamic_pointer_cast<DibSection>(found) ||
          std::dynamic_pointer_cast<SolidBrush>(found))) {
        return FALSE;
    }
    // Drops only the table's reference; a DC that has the object selected keeps it alive.
    return table.Remove(object) ? TRUE : FALSE;
}
