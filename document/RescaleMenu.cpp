#include "document/RescaleMenu.h"

#include "platform/ui/FrameWnd.h"
#include "res/resource.h"

const UINT kRescaleModeCommands[kRescaleModeCount] = {
    ID_RESCALE_AREA_LINEAR, ID_RESCALE_AREAMAP,  ID_RESCALE_NEAREST,
    ID_RESCALE_LOWPASS,     ID_RESCALE_LINEAR,   ID_RESCALE_NO_FILTER,
    ID_RESCALE_PNM,         ID_RESCALE_BILINEAR, ID_RESCALE_BOX,
};

int RescaleModePosition(UINT commandId) {
    for (UINT position = 0; position < kRescaleModeCount; ++position) {
        if (kRescaleModeCommands[position] == commandId) {
            return static_cast<int>(position);
        }
    }
    return -1;
}

CMenu* ViewMenu(CFrameWnd* frame) {
    CMenu* menuBar = frame ? frame->GetMenu() : nullptr;
    return menuBar ? menuBar->GetSubMenu(kViewMenuPosition) : nullptr;
}

CMenu* RescaleModeMenu(CFrameWnd* frame) {
    CMenu* view = ViewMenu(frame);
    return view ? view->GetSubMenu(static_cast<int>(kRescaleModePosition)) : nullptr;
}
