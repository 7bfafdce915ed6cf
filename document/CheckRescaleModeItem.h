// Moves the check mark of View > Rescale mode to one item.
#pragma once

class CFrameWnd;

// The frame's menu bar holds View at position 1 and Rescale mode at position 5 in it;
// position is the item's, 0 to 8.
void CheckRescaleModeItem(CFrameWnd* frame, int position);
