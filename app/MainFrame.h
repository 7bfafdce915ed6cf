// The viewer's main window: the work area of the desktop, the toolbar, the status bar with
// the message and zoom panes, dropped picture files and the zoom that the worker reports.
#pragma once

#include "platform/ui/FrameWnd.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

class CMainFrame : public CFrameWnd {
  public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(CREATESTRUCT& cs) override;
    void OnDropFiles(HDROP drop) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) override;
    // Keeps the window's placement for the next run before the window goes.
    void OnClose() override;

    // Whether the window starts maximised: unless the user left it otherwise.
    bool StartsMaximized() const { return m_startsMaximized; }

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;

  private:
    LRESULT OnShowZoom(WPARAM wParam, LPARAM lParam);
    // The picture pane: the open picture's size and depth, and the chosen rescale mode.
    void ShowPicture(bool blank);
    void ToggleFullScreen();

    // What full screen hid, to show it again.
    bool m_toolBarWasShown = true;
    bool m_statusBarWasShown = true;
    bool m_wasMaximized = false;
    bool m_startsMaximized = true;
};
