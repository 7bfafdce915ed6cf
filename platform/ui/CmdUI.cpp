/*
 * Passes an item's state on to its QAction; the enabled flag is also kept here, while a check mark
 * without an action is not.
 */
#include "platform/ui/CmdUI.h"

#include <QAction>

void CCmdUI::Enable(BOOL on) {
    m_enabled = on;
    if (m_action) {
        m_action->setEnabled(on);
    }
}

void CCmdUI::SetCheck(int check) {
    if (m_action) {
        m_action->setCheckable(true);
        m_action->setChecked(check != 0);
    }
}
