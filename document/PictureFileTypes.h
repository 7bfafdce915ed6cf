// The picture files that the viewer offers to open: the Open dialog's filter list, and the
// test that a dropped file's extension is one of its first entry's.
#pragma once

#include <string>
#include <vector>

// In the framework's notation: "text|patterns|…||".
extern const char* const kOpenPictureFilter;

// The extensions of the filter's first entry, without "*.", in its order.
const std::vector<std::string>& PictureExtensions();

// Whether the text after the path's last "." is a picture extension, whatever its case; a
// path without a dot has no extension.
bool HasPictureExtension(const std::string& path);
