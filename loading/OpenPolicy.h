// What opening a picture means, for the viewer and for korvel-render alike: load the file, and
// refuse, with the user's messages, a file that does not load and a picture that cannot be
// displayed.
#pragma once

#include "loading/LoadPicture.h"

#include <FreeImage.h>

#include <functional>
#include <string>

// The one decision on which loaded pictures are displayed: standard bitmaps.
bool CanDisplayPicture(FIBITMAP* picture);

enum class OpenOutcome {
    kNotLoaded,  // reported; nothing was taken
    kRefused,    // taken, then reported as not displayable: the taker unloads it
    kShown,      // taken, and displayable
};

// Concludes an open on the thread that shows messages. A load that failed is reported with its
// reasons and "The file can not be opened". A loaded picture goes to `take`, which may first
// close what it replaces; a picture that cannot be displayed is reported after that.
OpenOutcome ConcludeOpen(LoadResult loaded,
                         const std::function<void(LoadedPictureHandle picture)>& take);

// Loads on the calling thread and concludes there.
OpenOutcome OpenPictureFile(const std::string& path,
                            const std::function<void(LoadedPictureHandle picture)>& take);
