// The picture files that the viewer offers to open: the Open dialog's filter list, and the
// test that a dropped file's extension is one of its first entry's.
#pragma once

#include <string>
#include <vector>

// In the framework's notation: "text|patterns|…||".
extern const char* const kOpenPictureFilter;

// The extensions of the filter's first entry, without "*.", in its order.
const std::vector<std::string>& PictureExtensions();

// Those, then every other extension of a format that this FreeImage reads, in FreeImage's order.
const std::vector<std::string>& ReadableExtensions();

// What the Open dialog offers: kOpenPictureFilter with the first entry listing every readable
// extension, so that a picture FreeImage reads is never hidden.
const std::string& OpenPictureFilter();

// Whether the text after the path's last "." is a readable extension, whatever its case; a
// path without a dot has no extension.
bool HasPictureExtension(const std::string& path);
