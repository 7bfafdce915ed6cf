// The one owner of a FreeImage bitmap: the picture a test makes, a canvas's header bitmap, a
// filtered pass's intermediate, a screen copy. It unloads the bitmap when it goes.
#pragma once

#include <FreeImage.h>

#include <memory>

struct BitmapUnloader {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};

using BitmapHandle = std::unique_ptr<FIBITMAP, BitmapUnloader>;
