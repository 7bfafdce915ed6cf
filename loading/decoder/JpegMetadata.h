// A JPEG's metadata as FreeImage reads it, without the cost of FreeImage's header-only load.
//
// That load starts libjpeg's decompression, and libjpeg takes in every scan of a file of
// several scans (a progressive JPEG) when its decompression starts: the header of a progressive
// picture cost as much as decoding it. What FreeImage keeps of a JPEG beside its pixels, the
// profile, the camera's data, the comments and the resolution, comes from the file's APPn and
// COM segments alone. So FreeImage is given those segments, in the file's order, ahead of a
// one-pixel picture of one scan, and reads them as it would in the file. The segments are the
// ones that load would have read: up to the scan of a file of one scan, and to the end of a
// file of several, whose coded data is walked past rather than decoded.
#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The file's APPn and COM segments, each with its marker, then the one-pixel picture: the
// JPEG that carries the file's metadata alone. Empty when the file is no JPEG whose segments
// can be read that far (a file of several scans must reach its end of image), or when they
// pass `mostBytes`.
std::vector<BYTE> JpegMetadataCarrier(const char* path, std::size_t mostBytes);

// FreeImage's header-only load of the carrier, with `flags`: the file's metadata, profile and
// resolution. Its size and colours are the one pixel's, not the file's. Null when the carrier
// is empty or FreeImage does not read it.
FIBITMAP* LoadJpegMetadata(const char* path, int flags);
