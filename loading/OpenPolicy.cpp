/*
 * Takes a picture from decode to display in two steps. PrepareDisplay makes the display form on
 * the thread that waited, and ConcludeOpen then reports the messages and hands picture and form to
 * the taker. OpenPictureFile runs the whole sequence on one thread.
 */
#include "loading/OpenPolicy.h"

#include "loading/FreeImageMessages.h"
#include "platform/thread/MessageBox.h"

bool CanDisplayPicture(FIBITMAP* picture) {
    return CanDisplay(picture);
}

void PrepareDisplay(LoadResult& loaded) {
    // Both cases leave the form empty; ConcludeOpen tells them apart by looking at the picture
    // again.
    if (!loaded.picture || !CanDisplayPicture(loaded.picture.get())) {
        return;
    }
    // Off the GUI thread a message box would come before the load's own messages.
    FreeImageMessageCapture capture;
    loaded.display = MakeDisplayForm(loaded.picture.get());
    loaded.displayMessages = capture.Messages();
}

OpenOutcome ConcludeOpen(LoadResult loaded, const TakeOpenedPicture& take) {
    FreeImage_SetOutputMessage(ShowFreeImageMessage);
    loaded.Report();
    if (!loaded.picture) {
        AfxMessageBox("The file can not be opened", MB_OK);
        return OpenOutcome::kNotLoaded;
    }
    // Fetched before the move empties the handle. It is read again after take returns, so take
    // must not release the new picture itself.
    FIBITMAP* picture = loaded.picture.get();
    const bool shown = loaded.display.has_value();
    take(std::move(loaded.picture), std::move(loaded.display));
    if (!CanDisplayPicture(picture)) {
        AfxMessageBox("Displaying the non-FIT_BITMAP files is currently not implemented.", MB_OK);
        return OpenOutcome::kRefused;
    }
    if (!shown) {
        AfxMessageBox("There is not enough memory to show the picture.", MB_OK);
        return OpenOutcome::kRefused;
    }
    return OpenOutcome::kShown;
}

OpenOutcome OpenPictureFile(const std::string& path, const TakeOpenedPicture& take) {
    FreeImage_SetOutputMessage(ShowFreeImageMessage);
    PictureDecode decode(path, 0);
    decode.Wait();
    LoadResult loaded = decode.Finish();
    PrepareDisplay(loaded);
    return ConcludeOpen(std::move(loaded), take);
}
