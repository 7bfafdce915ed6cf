/*
 * Keeps the state behind a DC handle and the rule that a bitmap is selected into one DC at a time.
 * Create adds the DC and its two stock objects to the table, then selects them; Select swaps
 * bitmap or brush and hands back the old handle; Delete removes all three entries. Selected
 * objects are held by shared pointers, so they outlive the removal of their own handles.
 */
#include "platform/gdi/DeviceContext.h"

#include "platform/gdi/GdiObjectTable.h"

#include <utility>

namespace {

template <class T>
HGDIOBJ AddStock(std::shared_ptr<T> object) {
    // Set before Add takes the pointer over. The flag makes CGdiObject::DeleteObject refuse the
    // object, so it goes only with its DC.
    object->stock = true;
    return GdiObjectTable::Instance().Add(std::move(object));
}

}  // namespace

HDC DeviceContext::Create() {
    GdiObjectTable& table = GdiObjectTable::Instance();
    std::shared_ptr<DibSection> ownBitmap = DibSection::Create(PixelFormat::Monochrome(), 1, 1);
    if (!ownBitmap) {
        return nullptr;
    }
    auto dc = std::make_shared<DeviceContext>();
    dc->m_ownBitmap = AddStock(std::move(ownBitmap));
    dc->m_ownBrush = AddStock(std::make_shared<SolidBrush>(RGB(255, 255, 255)));
    // The move below empties dc, so the state is reached through this reference while the table
    // owns it.
    DeviceContext& state = *dc;
    HDC handle = static_cast<HDC>(table.Add(std::move(dc)));
    state.Select(state.m_ownBitmap);
    state.Select(state.m_ownBrush);
    return handle;
}

bool DeviceContext::Delete(HDC handle) {
    GdiObjectTable& table = GdiObjectTable::Instance();
    const std::shared_ptr<DeviceContext> dc = table.Find<DeviceContext>(handle);
    if (!dc) {
        return false;
    }
    table.Remove(dc->m_ownBitmap);
    table.Remove(dc->m_ownBrush);
    return table.Remove(handle);
}

DeviceContext::~DeviceContext() {
    if (m_bitmap) {
        // The bitmap may live on under its handle; without this no other DC could select it again.
        m_bitmap->selectedInto.store(nullptr);
    }
}

HGDIOBJ DeviceContext::Select(HGDIOBJ object) {
    const std::shared_ptr<GdiResource> found = GdiObjectTable::Instance().Find(object);
    if (auto bitmap = std::dynamic_pointer_cast<DibSection>(found)) {
        const void* holder = nullptr;
        // Claims the bitmap in one atomic step, so two DCs cannot both take it. On failure holder
        // receives the current owner; if that is this DC, the bitmap is merely being selected
        // again. The old bitmap is released only after the claim, so a refusal changes nothing.
        if (!bitmap->selectedInto.compare_exchange_strong(holder, this) && holder != this) {
            return nullptr;
        }
        if (m_bitmap && m_bitmap != bitmap) {
            m_bitmap->selectedInto.store(nullptr);
        }
        m_bitmap = std::move(bitmap);
        return std::exchange(m_bitmapHandle, object);
    }
    if (auto brush = std::dynamic_pointer_cast<SolidBrush>(found)) {
        m_brush = std::move(brush);
        return std::exchange(m_brushHandle, object);
    }
    return nullptr;
}
