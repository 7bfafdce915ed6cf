// The frame's status bar: panes given by command ids, pane 0 stretching over the free width,
// every other pane as wide as its id's string in the bar's font.
#pragma once

#include "platform/ui/BarStyles.h"
#include "platform/ui/FrameworkIds.h"

#include <string>
#include <vector>

class CFrameWnd;
class QLabel;
class QStatusBar;

class CStatusBar {
  public:
    BOOL Create(CFrameWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);
    BOOL SetIndicators(const UINT* ids, int count);

    // With update set the pane is marked for the next paint.
    BOOL SetPaneText(int index, const std::string& text, BOOL update = TRUE);
    std::string GetPaneText(int index) const;
    int GetCount() const { return static_cast<int>(m_panes.size()); }

    QStatusBar* Widget() const { return m_bar; }

  private:
    QStatusBar* m_bar = nullptr;
    std::vector<QLabel*> m_panes;
};
