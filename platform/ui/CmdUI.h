// The state of one menu item or toolbar button, as an update handler sets it. Without an
// action it only records the state, for a command given by an accelerator.
#pragma once

#include "platform/WinTypes.h"

class QAction;

class CCmdUI {
  public:
    CCmdUI(UINT id, QAction* action) : m_nID(id), m_action(action) {}

    void Enable(BOOL on = TRUE);
    void SetCheck(int check = 1);
    bool IsEnabled() const { return m_enabled; }

    UINT m_nID;

  private:
    QAction* m_action;
    bool m_enabled = true;
};
