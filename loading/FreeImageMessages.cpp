#include "loading/FreeImageMessages.h"

#include "platform/thread/MessageBox.h"

std::string FormatFreeImageMessage(FREE_IMAGE_FORMAT format, const char* message) {
    const char* name = FreeImage_GetFormatFromFIF(format);
    std::string text = name ? name : "";
    text += ' ';
    text += message ? message : "";
    return text;
}

void DLL_CALLCONV ShowFreeImageMessage(FREE_IMAGE_FORMAT fif, const char* message) {
    AfxMessageBox(FormatFreeImageMessage(fif, message), MB_OK);
}
