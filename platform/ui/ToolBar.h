// The frame's dockable toolbar: buttons cut from the toolbar image, tool tips and fly-by
// prompts from the string table.
#pragma once

#include "platform/ui/BarStyles.h"
#include "platform/ui/FrameworkIds.h"

class CFrameWnd;
class QToolBar;

class CToolBar {
  public:
    BOOL CreateEx(CFrameWnd* parent, DWORD controlStyle = TBSTYLE_FLAT,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, const RECT& borders = {},
                  UINT id = AFX_IDW_TOOLBAR);
    BOOL LoadToolBar(UINT resourceId);
    void EnableDocking(DWORD align);

    QToolBar* Widget() const { return m_bar; }
    DWORD DockingAlignment() const { return m_dockAlign; }

  private:
    CFrameWnd* m_frame = nullptr;
    QToolBar* m_bar = nullptr;
    DWORD m_style = 0;
    DWORD m_dockAlign = 0;
};
