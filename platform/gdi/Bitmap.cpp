/*
 * Makes a bitmap in the pixel format of the one selected into dc, so a new memory DC, which starts
 * with a monochrome bitmap, gives a monochrome one.
 */
#include "platform/gdi/Bitmap.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjectTable.h"

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    GdiObjectTable& table = GdiObjectTable::Instance();
    const std::shared_ptr<DeviceContext> state =
        dc ? table.Find<DeviceContext>(dc->GetSafeHdc()) : nullptr;
    // Tested before anything is created: Attach would refuse a second handle, and the new table
    // entry would be left without an owner.
    if (GetSafeHandle() || !state) {
        return FALSE;
    }
    std::shared_ptr<DibSection> bitmap =
        DibSection::Create(state->Bitmap()->Format(), width, height);
    return bitmap && Attach(table.Add(std::move(bitmap)));
}
