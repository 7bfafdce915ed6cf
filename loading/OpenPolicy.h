// What opening a picture means, for the viewer and for korvel-render alike: load the file, make
// the form the display draws, and refuse, with the user's messages, a file that does not load
// and a picture that cannot be displayed.
#pragma once

#include "loading/DisplayForm.h"
#include "loading/LoadPicture.h"

#include <FreeImage.h>

#include <functional>
#include <optional>
#include <string>

// The one decision on which loaded pictures are displayed: those that a display form can be
// made of (CanDisplay in DisplayForm.h).
bool CanDisplayPicture(FIBITMAP* picture);

// Makes the display form of a loaded picture that can be displayed, on the thread that waited
// for the decoder, so that a conversion never holds up the GUI thread. FreeImage's messages
// meanwhile go into the result, to be shown with the rest of the load's.
void PrepareDisplay(LoadResult& loaded);

enum class OpenOutcome {
    kNotLoaded,  // reported; nothing was taken
    kRefused,    // taken, then reported as not displayable: the taker unloads it
    kShown,      // taken with its display form, and displayable
};

// What the open hands over: the picture and, when it is shown, the form the display draws.
using TakeOpenedPicture =
    std::function<void(LoadedPictureHandle picture, std::optional<DisplayForm> display)>;

// Concludes an open on the thread that shows messages, after PrepareDisplay. A load that failed
// is reported with its reasons and "The file can not be opened". A loaded picture goes to
// `take`, which may first close what it replaces; a picture that cannot be displayed, or whose
// form did not fit in memory, is reported after that.
OpenOutcome ConcludeOpen(LoadResult loaded, const TakeOpenedPicture& take);

// Loads and prepares on the calling thread and concludes there.
OpenOutcome OpenPictureFile(const std::string& path, const TakeOpenedPicture& take);
