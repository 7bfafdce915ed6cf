#include "loading/OpenPolicy.h"

#include "loading/FreeImageMessages.h"
#include "platform/thread/MessageBox.h"

bool CanDisplayPicture(FIBITMAP* picture) {
    return FreeImage_GetImageType(picture) == FIT_BITMAP;
}

OpenOutcome ConcludeOpen(LoadResult loaded,
                         const std::function<void(LoadedPictureHandle picture)>& take) {
    FreeImage_SetOutputMessage(ShowFreeImageMessage);
    loaded.Report();
    if (!loaded.picture) {
        AfxMessageBox("The file can not be opened", MB_OK);
        return OpenOutcome::kNotLoaded;
    }
    FIBITMAP* picture = loaded.picture.get();
    take(std::move(loaded.picture));
    if (!CanDisplayPicture(picture)) {
        AfxMessageBox("Displaying the non-FIT_BITMAP files is currently not implemented.", MB_OK);
        return OpenOutcome::kRefused;
    }
    return OpenOutcome::kShown;
}

OpenOutcome OpenPictureFile(const std::string& path,
                            const std::function<void(LoadedPictureHandle picture)>& take) {
    FreeImage_SetOutputMessage(ShowFreeImageMessage);
    PictureDecode decode(path, 0);
    decode.Wait();
    return ConcludeOpen(decode.Finish(), take);
}
