/*
 * Feeds libjpeg from an open file through callbacks that recover their object from `info->src`.
 * Skipping refills through the same function as reading, so both meet the end of the file alike.
 */
#include "loading/decoder/JpegFileSource.h"

#include <jerror.h>

namespace {

constexpr JOCTET kEndMarker[] = {0xFF, JPEG_EOI};

}  // namespace

JpegFileSource::JpegFileSource(jpeg_decompress_struct& info, std::FILE* file)
    : m_file(file), m_buffer(kBufferBytes) {
    // The manager starts zeroed, holding no bytes, so libjpeg's first read calls Fill.
    m_manager.init_source = Start;
    m_manager.fill_input_buffer = Fill;
    m_manager.skip_input_data = Skip;
    m_manager.resync_to_restart = jpeg_resync_to_restart;
    m_manager.term_source = Finish;
    info.src = &m_manager;
}

boolean JpegFileSource::Fill(j_decompress_ptr info) {
    auto* self = reinterpret_cast<JpegFileSource*>(info->src);
    std::size_t got = std::fread(self->m_buffer.data(), 1, self->m_buffer.size(), self->m_file);
    // A read error that yields nothing counts as the end too.
    if (got == 0) {
        if (!self->m_started) {
            ERREXIT(info, JERR_INPUT_EMPTY);
        }
        WARNMS(info, JWRN_JPEG_EOF);
        self->m_manager.next_input_byte = kEndMarker;
        self->m_manager.bytes_in_buffer = sizeof kEndMarker;
        return TRUE;
    }
    self->m_started = true;
    self->m_manager.next_input_byte = self->m_buffer.data();
    self->m_manager.bytes_in_buffer = got;
    return TRUE;
}

void JpegFileSource::Skip(j_decompress_ptr info, long bytes) {
    jpeg_source_mgr& source = *info->src;
    // Skipping 300000 with 1000 buffered leaves 299000; a full refill of 262144 leaves 36856,
    // taken from the next. Past the end, each refill still takes off 2.
    while (bytes > 0 && static_cast<std::size_t>(bytes) > source.bytes_in_buffer) {
        bytes -= static_cast<long>(source.bytes_in_buffer);
        // Fill never fails: at the end it supplies an end marker.
        Fill(info);
    }
    if (bytes > 0) {
        source.next_input_byte += bytes;
        source.bytes_in_buffer -= static_cast<std::size_t>(bytes);
    }
}
