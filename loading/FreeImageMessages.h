// FreeImage's own messages, as the user sees them: the format's name, a space, the message.
#pragma once

#include <FreeImage.h>

#include <string>

// An empty name when FreeImage has none for the format, so the text then starts with the space.
std::string FormatFreeImageMessage(FREE_IMAGE_FORMAT format, const char* message);

// FreeImage's output-message callback (FreeImage_SetOutputMessage). Shows the text in a message
// box with an OK button, on whichever thread called FreeImage.
void DLL_CALLCONV ShowFreeImageMessage(FREE_IMAGE_FORMAT fif, const char* message);
