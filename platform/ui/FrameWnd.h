// The frame window of the single-document template: the menu bar, the accelerators, the
// bars and the view, and the road that commands travel (CmdTarget.h).
#pragma once

#include "platform/ui/DropFiles.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Wnd.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class CDocument;
class CScrollView;
class CStatusBar;
class CToolBar;
struct MenuItemResource;

constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;

struct CREATESTRUCT {
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int cx = CW_USEDEFAULT;
    int cy = CW_USEDEFAULT;
    DWORD style = 0;
};

using ViewFactory = std::function<CScrollView*()>;

class CFrameWnd : public QMainWindow, public CWnd {
  public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Builds the window from the resources of the id (menu, accelerators, icon, title) and
    // creates it; FALSE when PreCreateWindow refuses or OnCreate fails.
    BOOL LoadFrame(UINT resourceId, CDocument* document, ViewFactory makeView);

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Creates the view; -1 when it cannot be created.
    virtual int OnCreate(CREATESTRUCT& cs);
    // Closes the document and then the window.
    virtual void OnClose();
    // The drop is the handler's; the framework's own handler only releases it.
    virtual void OnDropFiles(HDROP drop);

    CScrollView* GetActiveView() const { return m_view; }
    CDocument* GetActiveDocument() const { return m_document; }
    CMenu* GetMenu() const { return m_menu.get(); }

    BOOL ShowWindow(int command);
    void UpdateWindow();
    void DragAcceptFiles(BOOL accept = TRUE);
    void EnableDocking(DWORD align);
    void DockControlBar(CToolBar* bar);
    // Destroys the view first, then the window; the main window's end ends the program.
    void DestroyWindow();

    // Pane 0 of the status bar.
    void SetMessageText(const std::string& text);
    void SetMessageBar(CStatusBar* bar) { m_messageBar = bar; }
    CStatusBar* GetMessageBar() const { return m_messageBar; }
    void SetToolBar(CToolBar* bar) { m_toolBar = bar; }

    // Runs a command from a menu item, an accelerator or a toolbar button.
    void OnCommand(UINT id);
    // View, document, this frame, then the application.
    BOOL OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) override;
    // Brings the items of a menu up to date; runs each time before the menu opens.
    void UpdateMenuCommands(QMenu* menu);
    // Brings the toolbar's buttons up to date; runs while the program is idle.
    void OnIdleUpdateCmdUI();

    // A menu item that runs its command when chosen.
    QAction* NewCommandAction(const QString& text, UINT id);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void CreateMenus(UINT resourceId);
    void FillMenu(QMenu* menu, const std::vector<MenuItemResource>& items);
    void CreateAccelerators(UINT resourceId);
    void UpdateAction(QAction* action);
    BOOL OnFrameCommand(UINT id, CommandCall call, CCmdUI* update);

    CDocument* m_document = nullptr;
    CScrollView* m_view = nullptr;
    ViewFactory m_makeView;
    std::unique_ptr<CMenu> m_menu;
    CStatusBar* m_messageBar = nullptr;
    CToolBar* m_toolBar = nullptr;
    bool m_acceptFiles = false;
    bool m_destroyed = false;
};
