#include "platform/gdi/GdiObjectTable.h"

GdiObjectTable& GdiObjectTable::Instance() {
    // Never destroyed: objects of static lifetime may still delete their DCs and bitmaps
    // while the program ends.
    static GdiObjectTable* const table = new GdiObjectTable;
    return *table;
}

void* GdiObjectTable::Add(std::shared_ptr<GdiResource> object) {
    std::lock_guard lock(m_mutex);
    const std::uintptr_t id = m_next++;
    m_objects.emplace(id, std::move(object));
    return reinterpret_cast<void*>(id);
}

std::shared_ptr<GdiResource> GdiObjectTable::Find(const void* handle) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == m_objects.end() ? nullptr : found->second;
}

bool GdiObjectTable::Remove(const void* handle) {
    std::shared_ptr<GdiResource> removed;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (found == m_objects.end()) {
            return false;
        }
        removed = std::move(found->second);
        m_objects.erase(found);
    }
    // The object may be the last owner of others (a DC of its bitmap): free it unlocked.
    return true;
}
