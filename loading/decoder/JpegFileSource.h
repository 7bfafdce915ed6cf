// A JPEG file as libjpeg's data source, read in large pieces.
//
// libjpeg decodes a row of blocks by its fast Huffman path only while the source holds enough
// bytes for the worst case of the row (512 a block of the row's unit), and its own file source
// refills 4096 bytes at a time: most of each refill goes by the slow path. This source refills
// kBufferBytes at a time, so the slow path runs only at the end of each refill. At the end of
// the file it does what libjpeg's own does: an empty file is an error, a file cut short gets an
// end marker and a warning.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

// jpeglib.h needs the types of stdio.h before it.
#include <jpeglib.h>

class JpegFileSource {
  public:
    static constexpr std::size_t kBufferBytes = std::size_t{256} << 10;

    // Sets itself as `info`'s source, reading `file` from where it stands; both outlive the
    // decompression's use of it.
    JpegFileSource(jpeg_decompress_struct& info, std::FILE* file);
    JpegFileSource(const JpegFileSource&) = delete;
    JpegFileSource& operator=(const JpegFileSource&) = delete;

  private:
    static boolean Fill(j_decompress_ptr info);
    static void Skip(j_decompress_ptr info, long bytes);
    static void Start(j_decompress_ptr) {}
    static void Finish(j_decompress_ptr) {}

    jpeg_source_mgr m_manager{};  // first: libjpeg hands back its address
    std::FILE* m_file;
    std::vector<JOCTET> m_buffer;
    bool m_started = false;
};
