/*
 * Declines each command by default, so that routing goes on to the next target.
 */
#include "platform/ui/CmdTarget.h"

BOOL CCmdTarget::OnCmdMsg(UINT, CommandCall, CCmdUI*) {
    return FALSE;
}
