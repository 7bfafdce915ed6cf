// Inside platform/gdi only: the table that GDI handles index.
//
// Handles are numbers that are never reused, so a stale handle finds nothing rather than
// another object. Objects are shared: a DC keeps the bitmap and brush it holds alive after
// their handles have been deleted, until it selects something else or is deleted itself.
#pragma once

#include "platform/gdi/GdiResource.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

class GdiObjectTable {
  public:
    static GdiObjectTable& Instance();

    void* Add(std::shared_ptr<GdiResource> object);
    std::shared_ptr<GdiResource> Find(const void* handle) const;
    template <class T>
    std::shared_ptr<T> Find(const void* handle) const {
        return std::dynamic_pointer_cast<T>(Find(handle));
    }
    // False when the handle names nothing.
    bool Remove(const void* handle);

  private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<GdiResource>> m_objects;
    std::uintptr_t m_next = 1;
};
