// Where View > Rescale mode sits in the frame's menu bar, and which command each of its
// items carries.
#pragma once

#include "platform/WinTypes.h"

class CFrameWnd;
class CMenu;

constexpr int kViewMenuPosition = 1;
constexpr UINT kRescaleModePosition = 5;  // in the View menu
constexpr UINT kRescaleModeCount = 9;

// The command ids in menu order; the RescaleMode value of an item is its position + 1.
extern const UINT kRescaleModeCommands[kRescaleModeCount];

// -1 when the id is not a rescale-mode command.
int RescaleModePosition(UINT commandId);

CMenu* ViewMenu(CFrameWnd* frame);
CMenu* RescaleModeMenu(CFrameWnd* frame);
