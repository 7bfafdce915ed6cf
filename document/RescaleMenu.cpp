/*
 * Finds the menus by position; a missing frame, menu bar or View menu comes back as null.
 */
#include "document/RescaleMenu.h"

#include "platform/ui/FrameWnd.h"

CMenu* ViewMenu(CFrameWnd* frame) {
    CMenu* menuBar = frame ? frame->GetMenu() : nullptr;
    return menuBar ? menuBar->GetSubMenu(kViewMenuPosition) : nullptr;
}

CMenu* RescaleModeMenu(CFrameWnd* frame) {
    CMenu* view = ViewMenu(frame);
    return view ? view->GetSubMenu(static_cast<int>(kRescaleModePosition)) : nullptr;
}
