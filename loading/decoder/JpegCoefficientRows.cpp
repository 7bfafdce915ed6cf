#include "loading/decoder/JpegCoefficientRows.h"

#include <algorithm>
#include <cstring>

#include <jerror.h>

CoefficientRing::CoefficientRing(jpeg_decompress_struct& info, unsigned accessesHeld)
    : m_info(info),
      m_accessesHeld(std::max(accessesHeld, 3u)),
      m_request(info.mem->request_virt_barray),
      m_access(info.mem->access_virt_barray) {
    info.client_data = this;
    info.mem->request_virt_barray = Request;
    info.mem->access_virt_barray = Access;
}

CoefficientRing::~CoefficientRing() {
    m_info.mem->request_virt_barray = m_request;
    m_info.mem->access_virt_barray = m_access;
    m_info.client_data = nullptr;
}

CoefficientRing& CoefficientRing::Of(j_common_ptr info) {
    return *static_cast<CoefficientRing*>(info->client_data);
}

CoefficientRing::Ring* CoefficientRing::Find(jvirt_barray_ptr array) {
    for (const std::unique_ptr<Ring>& ring : m_rings) {
        if (reinterpret_cast<jvirt_barray_ptr>(ring.get()) == array) {
            return ring.get();
        }
    }
    return nullptr;
}

// A handle that is a ring, not an array of libjpeg's: only Access ever reads it.
jvirt_barray_ptr CoefficientRing::Request(j_common_ptr info, int, boolean preZero,
                                          JDIMENSION blocksPerRow, JDIMENSION rows,
                                          JDIMENSION maxAccess) {
    CoefficientRing& self = Of(info);
    auto ring = self.MakeRing(blocksPerRow, rows, maxAccess, preZero != FALSE);
    const std::lock_guard lock(self.m_mutex);
    self.m_rings.push_back(std::move(ring));
    return reinterpret_cast<jvirt_barray_ptr>(self.m_rings.back().get());
}

std::unique_ptr<CoefficientRing::Ring> CoefficientRing::MakeRing(JDIMENSION blocksPerRow,
                                                                 JDIMENSION rows,
                                                                 JDIMENSION maxAccess,
                                                                 bool cleared) const {
    auto ring = std::make_unique<Ring>();
    ring->blocksPerRow = blocksPerRow;
    ring->rows = rows;
    ring->slots = m_accessesHeld * std::max<JDIMENSION>(maxAccess, 1);
    ring->cleared = cleared;
    ring->blocks = std::make_unique<JBLOCK[]>(std::size_t{ring->slots} * blocksPerRow);
    ring->handedOut.resize(std::max<JDIMENSION>(maxAccess, 1));
    return ring;
}

void CoefficientRing::AddRing(JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess) {
    auto ring = MakeRing(blocksPerRow, rows, maxAccess, true);
    const std::lock_guard lock(m_mutex);
    m_rings.push_back(std::move(ring));
    m_changed.notify_all();
}

JBLOCKARRAY CoefficientRing::RowsToWrite(int component, JDIMENSION start, JDIMENSION count) {
    Ring* ring = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        const auto index = static_cast<std::size_t>(component);
        ring = index < m_rings.size() ? m_rings[index].get() : nullptr;
    }
    return ring && Admit(*ring, start, count) ? HandOut(*ring, start, count) : nullptr;
}

// The reader has released these slots, cleared if the decoder asked for that, and reads no row
// at or past `written`.
JBLOCKARRAY CoefficientRing::HandOut(Ring& ring, JDIMENSION start, JDIMENSION count) {
    for (JDIMENSION i = 0; i < count; ++i) {
        ring.handedOut[i] = Slot(ring, start + i);
    }
    return ring.handedOut.data();
}

// Whether `count` rows of `ring` from `start` fit in it, once they do; false when they never
// can or the decode is abandoned. Rows before `start` are decoded: the reader may have them.
bool CoefficientRing::Admit(Ring& ring, JDIMENSION start, JDIMENSION count) {
    std::unique_lock lock(m_mutex);
    if (m_abandoned || count > ring.handedOut.size() || start + count > ring.rows) {
        return false;
    }
    ring.written = std::max(ring.written, static_cast<std::uint32_t>(start));
    m_changed.notify_all();
    m_changed.wait(lock,
                   [&] { return m_abandoned || start + count <= ring.released + ring.slots; });
    return !m_abandoned;
}

// libjpeg leaves by jumping out of ERREXIT, which must find nothing here to destroy.
JBLOCKARRAY CoefficientRing::Access(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION start,
                                    JDIMENSION count, boolean writable) {
    CoefficientRing& self = Of(info);
    Ring* ring = nullptr;
    {
        const std::lock_guard lock(self.m_mutex);
        ring = self.Find(array);
    }
    if (!ring) {
        return self.m_access(info, array, start, count, writable);
    }
    if (!self.Admit(*ring, start, count)) {
        ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
    }
    return self.HandOut(*ring, start, count);
}

void CoefficientRing::Finish() {
    const std::lock_guard lock(m_mutex);
    for (const std::unique_ptr<Ring>& ring : m_rings) {
        ring->written = ring->rows;
    }
    m_finished = true;
    m_changed.notify_all();
}

void CoefficientRing::Abandon() {
    const std::lock_guard lock(m_mutex);
    m_abandoned = true;
    m_changed.notify_all();
}

const JBLOCK* CoefficientRing::Row(int component, std::uint32_t row) {
    std::unique_lock lock(m_mutex);
    const auto index = static_cast<std::size_t>(component);
    const auto decoded = [&] { return index < m_rings.size() && row < m_rings[index]->written; };
    m_changed.wait(lock, [&] { return m_abandoned || m_finished || decoded(); });
    return !m_abandoned && decoded() ? Slot(*m_rings[index], row) : nullptr;
}

// The reader clears the rows it has just read, which are still in its cache, and not the
// decoder, whose time sets the load's.
void CoefficientRing::Release(int component, std::uint32_t row) {
    std::unique_lock lock(m_mutex);
    Ring& ring = *m_rings[static_cast<std::size_t>(component)];
    const std::uint32_t from = ring.released;
    if (row <= from) {
        return;
    }
    if (ring.cleared) {
        // Until `released` moves, the decoder writes none of these slots.
        lock.unlock();
        for (std::uint32_t r = std::max(from, row - std::min(row, ring.slots)); r < row; ++r) {
            std::memset(Slot(ring, r), 0, sizeof(JBLOCK) * ring.blocksPerRow);
        }
        lock.lock();
    }
    ring.released = row;
    m_changed.notify_all();
}
