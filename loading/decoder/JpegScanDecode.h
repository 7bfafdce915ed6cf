// The coefficients of a sequential JPEG's one scan, decoded here in place of libjpeg's decode.
//
// The entropy decode is the part of a JPEG's load that cannot be split between threads, so its
// speed sets the load's. libjpeg looks a code up eight bits at a time and reads its value's
// extra bits in a second step; this decoder looks up ten bits, which for most coefficients hold
// the code and its extra bits together (JpegHuffmanTable.h), and fills its 64-bit window eight
// bytes at a time wherever no 0xFF byte is among them.
//
// It decodes only what libjpeg decodes without a warning, and then gives libjpeg's coefficients
// exactly. A code that is not in its table, data that ends before the scan does, a restart
// marker out of place or out of turn, whole bytes before a marker, and anything after the scan
// but the end of the picture make the decode fail, and the file is declined: FreeImage's load,
// whose libjpeg handles such files in its own way, then reads it.
#pragma once

#include "loading/decoder/JpegHuffmanTable.h"

#include <array>
#include <cstdio>
#include <memory>

// jpeglib.h needs the types of stdio.h before it.
#include <jpeglib.h>

class CoefficientRing;

class JpegScanDecode {
  public:
    // Whether the scan jpeg_read_header stopped at is one this decodes: the only scan of a
    // sequential Huffman-coded file of 8-bit samples, every component in it, a lone component
    // not subsampled, with tables libjpeg accepts. When it is, takes the quantization tables of
    // the components as libjpeg does when a scan starts, into the components, where the
    // rebuild reads them; they stay valid as long as this.
    bool Prepare(jpeg_decompress_struct& info);

    // Decodes the scan into `ring`, one ring a component, reading on through the file's
    // source, which ends its data with a marker as libjpeg's own sources do, not by
    // error_exit. False when the data is not clean or the ring's reader has gone.
    bool Decode(CoefficientRing& ring);

  private:
    struct Tables {
        std::array<JpegHuffmanTable, NUM_HUFF_TBLS> dc;
        std::array<JpegHuffmanTable, NUM_HUFF_TBLS> ac;
    };

    jpeg_decompress_struct* m_info = nullptr;
    std::unique_ptr<Tables> m_tables;
    std::array<JQUANT_TBL, MAX_COMPONENTS> m_steps{};
};
