// Where View > Rescale mode sits in the frame's menu bar; its items are the rescale modes'
// (display/RescaleModes.h).
#pragma once

#include "platform/WinTypes.h"

class CFrameWnd;
class CMenu;

constexpr int kViewMenuPosition = 1;
constexpr UINT kRescaleModePosition = 5;  // in the View menu
CMenu* ViewMenu(CFrameWnd* frame);
CMenu* RescaleModeMenu(CFrameWnd* frame);
