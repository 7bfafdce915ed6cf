// A JPEG that libjpeg writes from samples the caller gives, into memory: the files that the
// tests, the fuzzer and the benchmarks of korvel's JPEG decode are made of.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// jpeglib.h needs the types of stdio.h before it.
#include <jpeglib.h>

struct JpegSettings {
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    int components = 3;  // RGB in, YCbCr stored; or 1, grey
    int lumaAcross = 2;  // the luma's sampling factors; chroma has 1 and 1
    int lumaDown = 2;
    int quality = 90;
    unsigned restart = 0;    // MCUs a restart interval, 0 for none
    bool optimized = false;  // tables made for the picture
    // What the defaults do not set: the file's scans or its coding.
    void (*coding)(j_compress_ptr) = nullptr;
};

// `sample(x, y, channel)` gives each sample.
template <class Sample>
std::string WrittenJpeg(const JpegSettings& settings, Sample&& sample) {
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = settings.width;
    info.image_height = settings.height;
    info.input_components = settings.components;
    info.in_color_space = settings.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, settings.quality, TRUE);
    info.comp_info[0].h_samp_factor = settings.lumaAcross;
    info.comp_info[0].v_samp_factor = settings.lumaDown;
    info.restart_interval = settings.restart;
    info.optimize_coding = settings.optimized ? TRUE : FALSE;
    if (settings.coding) {
        settings.coding(&info);
    }
    jpeg_start_compress(&info, TRUE);
    const auto channels = static_cast<JDIMENSION>(settings.components);
    std::vector<JSAMPLE> row(std::size_t{settings.width} * channels);
    while (info.next_scanline < info.image_height) {
        for (JDIMENSION i = 0; i < row.size(); ++i) {
            row[i] = static_cast<JSAMPLE>(sample(i / channels, info.next_scanline, i % channels));
        }
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&info, &rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string file(reinterpret_cast<const char*>(bytes), size);
    std::free(bytes);
    return file;
}
