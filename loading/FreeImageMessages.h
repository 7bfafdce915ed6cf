// FreeImage's own messages, as the user sees them: the format's name, a space, the message.
#pragma once

#include <FreeImage.h>

#include <string>
#include <vector>

// An empty name when FreeImage has none for the format, so the text then starts with the space.
std::string FormatFreeImageMessage(FREE_IMAGE_FORMAT format, const char* message);

// FreeImage's output-message callback (FreeImage_SetOutputMessage). Shows the text in a message
// box with an OK button, on whichever thread called FreeImage, unless that thread is capturing.
void DLL_CALLCONV ShowFreeImageMessage(FREE_IMAGE_FORMAT fif, const char* message);

// While one lives on a thread, the messages FreeImage raises on that thread are kept here
// instead of being shown, so that an operation can report them together with its outcome.
// FreeImage's callback is one for the whole process: messages raised meanwhile on other
// threads (the display worker's) are still shown as they come and never land here.
// Captures nest; the innermost one of the thread takes the messages.
class FreeImageMessageCapture {
  public:
    FreeImageMessageCapture();
    ~FreeImageMessageCapture();
    FreeImageMessageCapture(const FreeImageMessageCapture&) = delete;
    FreeImageMessageCapture& operator=(const FreeImageMessageCapture&) = delete;

    // As ShowFreeImageMessage would have shown them, in the order FreeImage raised them.
    const std::vector<std::string>& Messages() const { return m_messages; }

  private:
    friend void DLL_CALLCONV ShowFreeImageMessage(FREE_IMAGE_FORMAT fif, const char* message);

    FreeImageMessageCapture* m_outer;
    std::vector<std::string> m_messages;
};
