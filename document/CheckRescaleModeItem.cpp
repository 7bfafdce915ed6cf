#include "document/CheckRescaleModeItem.h"

#include "document/RescaleMenu.h"
#include "platform/ui/FrameWnd.h"

void CheckRescaleModeItem(CFrameWnd* frame, int position) {
    CMenu* rescaleMenu = RescaleModeMenu(frame);
    if (!rescaleMenu) {
        return;
    }
    for (UINT item = 0; item < kRescaleModeCount; ++item) {
        rescaleMenu->CheckMenuItem(item, MF_BYPOSITION | MF_UNCHECKED);
    }
    rescaleMenu->CheckMenuItem(static_cast<UINT>(position), MF_BYPOSITION | MF_CHECKED);
}
