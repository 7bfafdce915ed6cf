// A JPEG read once and rebuilt on several threads.
//
// FreeImage reads a JPEG with libjpeg one row of blocks at a time, on one thread: entropy
// decoding, the inverse transform, upsampling and colour conversion in turn. Here only the
// coefficients are decoded on one thread, the one step that cannot be split (the sequential
// scan of most files by JpegScanDecode.h, every other by libjpeg), and the picture is rebuilt
// from them (JpegSamples.h) on other threads: for a file of one scan by one thread a row behind the
// decode, through a ring of coefficient rows (JpegCoefficientRows.h), which the vector steps keep
// pace with; for any other file, or with the plain steps, in bands of block rows after the
// decode, a band a thread. The picture is the one FreeImage's JPEG_ACCURATE load gives, byte for
// byte, with the metadata, profile and resolution of FreeImage's own header-only load.
//
// Only the JPEGs whose reconstruction is written here are taken: 8-bit samples, grey or YCbCr
// with chroma whole, halved across, or halved both ways, each chroma plane at least three
// samples wide, every coefficient fully decoded. Every other file, a file libjpeg warns about,
// and a picture whose pixels, with the coefficients it keeps, would not fit the memory left are
// declined, and the caller loads them through FreeImage as before.
#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <functional>

struct JpegBandLoad {
    // FreeImage's header-only load of the same file (FIF_LOAD_NOPIXELS), which stays the caller's.
    FIBITMAP* header = nullptr;
    // Threads the reconstruction may run on, this one among them.
    unsigned threads = 1;
    // The bytes the picture and the coefficients it keeps together may take.
    std::uint64_t memoryBytes = 0;
    // Where the picture's rows go: a zeroed block of at least `bytes`, or null. The block stays
    // the caller's; it is handed back to `releasePixels` only when the load declines.
    void* (*allocatePixels)(std::size_t bytes) = nullptr;
    void (*releasePixels)(void* pixels) = nullptr;
    // How finished rows reach the pixels: `bytes` of them, padding included, in the pixels' own
    // bottom-up order, which belong at `offset` from their start; several rows of a band at a
    // time, from one thread at a time. False when they cannot. Without one, rows are written
    // into the block itself, as they are when several bands are rebuilt at once. The decoder
    // writes them into its answer file, which costs less than filling the block's pages first.
    std::function<bool(BYTE* pixels, std::size_t offset, const BYTE* rows, std::size_t bytes)>
        storeRows;
};

// The picture, whose pixels are the block `allocatePixels` gave; null when the file is declined.
FIBITMAP* LoadJpegInBands(const char* path, const JpegBandLoad& load);
