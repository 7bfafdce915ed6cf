/*
 * Sends each FreeImage message either to the calling thread's innermost capture or to a message
 * box, as one thread-local pointer decides, which captures set and put back as they nest.
 */
#include "loading/FreeImageMessages.h"

#include "platform/thread/MessageBox.h"

namespace {

thread_local FreeImageMessageCapture* capturing = nullptr;

}  // namespace

std::string FormatFreeImageMessage(FREE_IMAGE_FORMAT format, const char* message) {
    const char* name = FreeImage_GetFormatFromFIF(format);
    std::string text = name ? name : "";
    text += ' ';
    text += message ? message : "";
    return text;
}

void DLL_CALLCONV ShowFreeImageMessage(FREE_IMAGE_FORMAT fif, const char* message) {
    if (capturing) {
        capturing->m_messages.push_back(FormatFreeImageMessage(fif, message));
        return;
    }
    AfxMessageBox(FormatFreeImageMessage(fif, message), MB_OK);
}

FreeImageMessageCapture::FreeImageMessageCapture() : m_outer(capturing) {
    capturing = this;
}

// Captures must end in the reverse order of their start, or the pointer would be left on a dead
// one.
FreeImageMessageCapture::~FreeImageMessageCapture() {
    capturing = m_outer;
}
