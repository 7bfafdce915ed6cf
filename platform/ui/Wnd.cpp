/*
 * Answers 0 to any message a derived window leaves to it.
 */
#include "platform/ui/Wnd.h"

LRESULT CWnd::WindowProc(UINT, WPARAM, LPARAM) {
    return 0;
}
