// Where the rebuild of a JPEG (JpegBandLoad.h) reads its coefficients from: every row at once,
// once libjpeg has decoded the whole file, or a ring of a few rows that libjpeg fills on the
// decoding thread while the rebuild empties it on another.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

// libjpeg's header needs the types it uses declared first.
#include <jpeglib.h>

class CoefficientRows {
  public:
    virtual ~CoefficientRows() = default;
    // Block row `row` of component `component`, once it is decoded: the rebuild waits for it.
    // Null once the decode is abandoned.
    virtual const JBLOCK* Row(int component, std::uint32_t row) = 0;
    // The rebuild reads no row of `component` before `row` again.
    virtual void Release(int component, std::uint32_t row) = 0;
};

// The rows of the arrays that jpeg_read_coefficients returned, all decoded.
class WholeCoefficients final : public CoefficientRows {
  public:
    explicit WholeCoefficients(std::vector<std::vector<JBLOCKROW>> rows)
        : m_rows(std::move(rows)) {}
    const JBLOCK* Row(int component, std::uint32_t row) override {
        return m_rows[static_cast<std::size_t>(component)][row];
    }
    void Release(int, std::uint32_t) override {}

  private:
    std::vector<std::vector<JBLOCKROW>> m_rows;
};

// The rows of a file decoded in one scan, a component's held in a ring of a few rows. libjpeg
// keeps a whole-picture array for every component when it is asked for coefficients; this takes
// over that array's requests and accesses through libjpeg's memory manager, whose methods an
// application may replace. Each access for writing hands out ring rows, once the rebuild has
// released them, and tells that the rows before them are done: libjpeg moves to a row of blocks
// only when it has decoded the one before, in every component. The whole picture's coefficients
// are then never allocated, cleared and read back from memory; the rows pass through the cache.
//
// Rows are read in order, by one reader.
class CoefficientRing final : public CoefficientRows {
  public:
    // The accesses a ring holds by default: the decoder can run this far ahead of the rebuild,
    // which lags it by two rows of blocks when it keeps pace (a row's chroma reads the row below),
    // so that three are the least that let both go on.
    static constexpr unsigned kAccessesHeld = 8;

    // Takes over the arrays that the decode of `info` will request. Between jpeg_read_header and
    // jpeg_read_coefficients; the ring outlives the decode.
    explicit CoefficientRing(jpeg_decompress_struct& info, unsigned accessesHeld = kAccessesHeld);
    // Gives libjpeg its own methods back.
    ~CoefficientRing();
    CoefficientRing(const CoefficientRing&) = delete;
    CoefficientRing& operator=(const CoefficientRing&) = delete;

    // A ring for the next component, for a decoder that writes rows itself rather than
    // libjpeg's; its rows are cleared as libjpeg's are.
    void AddRing(JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess);
    // Rows `start` to `start + count` of `component` to write, once the reader has released
    // them; the rows before `start` are decoded. Null when they do not fit the ring or the
    // decode is abandoned.
    JBLOCKARRAY RowsToWrite(int component, JDIMENSION start, JDIMENSION count);

    // The decode has ended well: every row is there. A row of a component that was never
    // requested reads as null.
    void Finish();
    // The decode has failed, or its reader: the reader gets null from now on, and the decoder
    // waits no more and is handed no more rows.
    void Abandon();

    const JBLOCK* Row(int component, std::uint32_t row) override;
    void Release(int component, std::uint32_t row) override;

  private:
    struct Ring {
        std::uint32_t blocksPerRow = 0;
        std::uint32_t rows = 0;
        std::uint32_t slots = 0;
        bool cleared = false;  // libjpeg wants rows zeroed: the reader clears each it releases
        std::unique_ptr<JBLOCK[]> blocks;
        std::vector<JBLOCKROW> handedOut;
        std::uint32_t written = 0;   // rows before this one are decoded
        std::uint32_t released = 0;  // rows before this one are no longer read
    };

    static jvirt_barray_ptr Request(j_common_ptr info, int pool, boolean preZero,
                                    JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess);
    static JBLOCKARRAY Access(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION start,
                              JDIMENSION count, boolean writable);
    static CoefficientRing& Of(j_common_ptr info);
    Ring* Find(jvirt_barray_ptr array);
    std::unique_ptr<Ring> MakeRing(JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess,
                                   bool cleared) const;
    bool Admit(Ring& ring, JDIMENSION start, JDIMENSION count);
    JBLOCKARRAY HandOut(Ring& ring, JDIMENSION start, JDIMENSION count);
    JBLOCK* Slot(Ring& ring, std::uint32_t row) {
        return &ring.blocks[std::size_t{row % ring.slots} * ring.blocksPerRow];
    }

    jpeg_decompress_struct& m_info;
    unsigned m_accessesHeld;
    decltype(jpeg_memory_mgr::request_virt_barray) m_request;
    decltype(jpeg_memory_mgr::access_virt_barray) m_access;
    std::vector<std::unique_ptr<Ring>> m_rings;  // in the order requested: by component
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_abandoned = false;
    bool m_finished = false;
};
