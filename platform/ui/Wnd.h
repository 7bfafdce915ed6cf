// A window of the shell: a command target with a window handle, so that other threads can
// send it messages (they reach WindowProc on the GUI thread) and read its client area.
#pragma once

#include "platform/thread/Messages.h"
#include "platform/ui/CmdTarget.h"

class CWnd : public CCmdTarget, public CWindowHandle {
  public:
    HWND GetSafeHwnd() { return this; }

    // Messages that are not the window's own do nothing.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
