// Loading a picture file into a FreeImage bitmap.
//
// FreeImage is not safe on malformed files, so the decode runs in a separate process
// (korvel-decode) under an address-space limit, a processor-time limit and a wall-clock
// deadline, and refuses pictures larger than the budget. Whatever goes wrong in there, the
// caller only sees a failed load; the reason, and FreeImage's own messages in the order it gave
// them, have by then been shown through AfxMessageBox on the calling thread.
#pragma once

#include "loading/PictureBudget.h"

#include <FreeImage.h>

#include <chrono>
#include <memory>
#include <string>

// Recognises the format by content, then by extension, and loads it with FreeImage_Load(format,
// path, flags). Null when the file cannot be loaded; the caller owns the bitmap and gives it back
// with ReleaseLoadedPicture.
FIBITMAP* LoadPicture(const std::string& path, int flags);

// Unloads a picture that LoadPicture returned. Its pixels are a mapping of the decoder's answer,
// not FreeImage's memory: FreeImage_Unload alone would leave that mapping behind. Null is
// ignored; any other bitmap is simply unloaded.
void ReleaseLoadedPicture(FIBITMAP* picture);

struct LoadedPictureReleaser {
    void operator()(FIBITMAP* picture) const { ReleaseLoadedPicture(picture); }
};
using LoadedPictureHandle = std::unique_ptr<FIBITMAP, LoadedPictureReleaser>;

// The profile's limits for the pictures that LoadPicture accepts.
void SetPictureBudget(const PictureBudget& budget);
PictureBudget GetPictureBudget();

struct DecodeDeadlines {
    std::chrono::milliseconds wallClock{60'000};
    std::chrono::seconds processorTime{30};
};
void SetDecodeDeadlines(const DecodeDeadlines& deadlines);
DecodeDeadlines GetDecodeDeadlines();

// The decoder program. By default the running program's (RunningProgramDecoder in
// ProgramPlace.h); an empty path restores the default.
void SetDecoderPath(const std::string& path);
std::string GetDecoderPath();
