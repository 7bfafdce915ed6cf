// A libjpeg decompression whose errors and warnings come back to the caller.
//
// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the setjmp of `errors.exit`, which each call into libjpeg that may fail sets in a frame of
// its own with nothing to destroy in it, since the jump skips destructors. Warnings only mark
// the decompression, and nothing is printed.
#pragma once

#include <csetjmp>
#include <cstdio>

// jpeglib.h needs the types of stdio.h before it.
#include <jpeglib.h>

struct JpegErrors {
    jpeg_error_mgr manager;  // first: libjpeg hands back its address
    std::jmp_buf exit;
    bool warned = false;

    [[noreturn]] static void Leave(j_common_ptr info) {
        std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->exit, 1);
    }
    static void Note(j_common_ptr info, int level) {
        if (level < 0) {
            reinterpret_cast<JpegErrors*>(info->err)->warned = true;
        }
    }
    static void Quiet(j_common_ptr) {}
};

struct Decompression {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    Decompression() {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = JpegErrors::Leave;
        errors.manager.emit_message = JpegErrors::Note;
        errors.manager.output_message = JpegErrors::Quiet;
        jpeg_create_decompress(&info);
    }
    ~Decompression() { jpeg_destroy_decompress(&info); }
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;
};
