// Loading a picture file into a FreeImage bitmap.
//
// FreeImage is not safe on malformed files, so the decode runs in a separate process
// (korvel-decode) under an address-space limit, a processor-time limit and a wall-clock
// deadline, and refuses pictures larger than the budget. Whatever goes wrong in there, the
// caller only sees a failed load and the reasons for it, FreeImage's own messages first in the
// order it gave them.
#pragma once

#include "loading/DecodeRequest.h"
#include "loading/DecoderProcess.h"
#include "loading/DisplayForm.h"
#include "loading/PictureBudget.h"
#include "loading/PicturePages.h"

#include <FreeImage.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Recognises the format by content, then by extension, and loads it with FreeImage_Load(format,
// path, flags). Null when the file cannot be loaded; the caller owns the bitmap and gives it back
// with ReleaseLoadedPicture. The reasons of a failure, and FreeImage's messages, have been shown
// through AfxMessageBox on the calling thread. A file of pages opens at its opening page, or at
// the page named by its number; PicturePages.h tells which page a picture is and how many its
// file has.
FIBITMAP* LoadPicture(const std::string& path, int flags, unsigned page = kOpeningPage);

// Starts decoding a picture before it is asked for: the program's start names one before its
// window exists, and the decode runs while the rest of the program starts. The next
// PictureDecode (so LoadPicture, BackgroundLoad and the open's policy, OpenPolicy.h) of the same
// path and flags, at the opening page, under the same budget, deadlines and decoder, takes the
// decode over; any other request leaves it to end unused.
void StartEarlyDecode(const std::string& path, int flags);

// Unloads a picture that LoadPicture returned. Its pixels are a mapping of the decoder's answer,
// not FreeImage's memory: FreeImage_Unload alone would leave that mapping behind. Null is
// ignored; any other bitmap is simply unloaded.
void ReleaseLoadedPicture(FIBITMAP* picture);

struct LoadedPictureReleaser {
    void operator()(FIBITMAP* picture) const { ReleaseLoadedPicture(picture); }
};
using LoadedPictureHandle = std::unique_ptr<FIBITMAP, LoadedPictureReleaser>;

struct DecodeDeadlines {
    std::chrono::milliseconds wallClock{60'000};
    // The most processor time any decode gets; the decoder allows a small file far less.
    std::chrono::seconds processorTime{30};
};

// What the decoder of one load took.
struct DecoderUsage {
    std::chrono::milliseconds wallTime{0};
    std::chrono::milliseconds processorTime{0};
    std::uint64_t peakMemoryBytes = 0;
};

// What a load came to, before anything of it is shown.
struct LoadResult {
    LoadedPictureHandle picture;
    // What the display draws of the picture, made beside the window (PrepareDisplay in
    // OpenPolicy.h); empty until then, and when the picture cannot be shown. It may draw from
    // the picture, so it is declared after it and goes first.
    std::optional<DisplayForm> display;
    // What FreeImage said while the form was made, as ShowFreeImageMessage would show it.
    std::vector<std::string> displayMessages;
    // FreeImage's own messages, in the order FreeImage gave them, as the format's number and
    // the text.
    std::vector<std::pair<FREE_IMAGE_FORMAT, std::string>> freeImageMessages;
    // Why the load failed, when FreeImage's messages alone do not say it; else empty.
    std::string failure;
    bool cancelled = false;
    DecoderUsage usage;

    // Shows FreeImage's messages through ShowFreeImageMessage, then those of the display form,
    // then the failure, on the calling thread.
    void Report() const;
};

// A GIF is decoded block by block: the open composes its frame from them (GifFrames.h), which
// asks for each block as the file holds it.
enum class DecodeAs { kPicture, kGifBlock };

// One load in steps, so that its wait can run on a thread of its own: the decoder starts with
// the object, Wait blocks until it has ended, and Finish reads its answer. Cancel, from any
// thread, stops the decoder at once.
class PictureDecode {
  public:
    // A file of pages is decoded at `page` (PicturePages.h); a GIF's page is a displayed frame,
    // or for a block's decode a block. A decode that is part of a larger one is cancelled with
    // it: it waits on that one's `cancel` descriptor. A GIF block's decode starts reading the
    // file at `offset`, where the block before it ended (GifBlock.h), when that is known.
    PictureDecode(const std::string& path, int flags, unsigned page = kOpeningPage,
                  DecodeAs as = DecodeAs::kPicture, int cancel = -1, std::uint64_t offset = 0);
    ~PictureDecode();
    PictureDecode(const PictureDecode&) = delete;
    PictureDecode& operator=(const PictureDecode&) = delete;

    // Call once, then Finish. When the decoder is still at work after `noticeAfter`, `notice`
    // runs on the waiting thread and the wait goes on.
    void Wait(std::chrono::milliseconds noticeAfter = std::chrono::milliseconds::max(),
              const std::function<void()>& notice = {});
    // For a GIF, the frame's further blocks are decoded here, each by a decoder of its own.
    LoadResult Finish();
    // Wait returns at once, or has already; the decoder's process group is killed.
    void Cancel();

  private:
    LoadResult FinishDecode();

    DecodeRequest m_request;
    DecodeAs m_as;
    DecodeDeadlines m_deadlines;
    std::string m_program;
    std::unique_ptr<DecoderProcess> m_decoder;
    // An eventfd: readable once the load is cancelled. Owned unless it is the larger decode's.
    int m_cancel = -1;
    bool m_ownsCancel = true;
    std::chrono::steady_clock::time_point m_started;
    DecoderExit m_exit;
};

// The profile's limits for the pictures that LoadPicture accepts.
void SetPictureBudget(const PictureBudget& budget);
PictureBudget GetPictureBudget();

void SetDecodeDeadlines(const DecodeDeadlines& deadlines);
DecodeDeadlines GetDecodeDeadlines();

// The decoder program. By default the running program's (RunningProgramDecoder in
// ProgramPlace.h); an empty path restores the default.
void SetDecoderPath(const std::string& path);
std::string GetDecoderPath();
