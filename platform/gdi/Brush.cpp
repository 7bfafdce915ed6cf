/*
 * Puts a solid brush into the object table and keeps its handle, unless one is already held.
 */
#include "platform/gdi/Brush.h"

#include "platform/gdi/GdiObjectTable.h"

BOOL CBrush::CreateSolidBrush(COLORREF colour) {
    if (GetSafeHandle()) {
        return FALSE;
    }
    return Attach(GdiObjectTable::Instance().Add(std::make_shared<SolidBrush>(colour)));
}
