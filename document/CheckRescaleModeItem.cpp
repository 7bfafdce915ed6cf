/*
 * Clears the mark of every mode in the table before checking the one at position, so no earlier
 * mark survives; without the menu it does nothing.
 */
#include "document/CheckRescaleModeItem.h"

#include "display/RescaleModes.h"
#include "document/RescaleMenu.h"
#include "platform/ui/FrameWnd.h"

void CheckRescaleModeItem(CFrameWnd* frame, int position) {
    CMenu* rescaleMenu = RescaleModeMenu(frame);
    if (!rescaleMenu) {
        return;
    }
    for (const RescaleModeEntry& item : RescaleModes()) {
        rescaleMenu->CheckMenuItem(static_cast<UINT>(MenuPosition(item.mode)),
                                   MF_BYPOSITION | MF_UNCHECKED);
    }
    rescaleMenu->CheckMenuItem(static_cast<UINT>(position), MF_BYPOSITION | MF_CHECKED);
}
