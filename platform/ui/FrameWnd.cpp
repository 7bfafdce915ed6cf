/*
 * Builds the main window from resources, routes its commands and takes it down. LoadFrame has to
 * come first, since it stores the document and the view factory that OnCreate uses. Menu actions
 * and shortcuts meet in OnCommand, which asks for the command's state through OnCmdMsg and then
 * runs it along the same chain. UpdateAction uses that chain to refresh menu items as a menu opens
 * and toolbar buttons when OnIdleUpdateCmdUI is called. Closing goes from closeEvent through
 * OnClose to DestroyWindow, which leaves the deletion to the event loop.
 */
#include "platform/ui/FrameWnd.h"

#include "platform/ui/CmdUI.h"
#include "platform/ui/Document.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/WinApp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

namespace {

std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths.push_back(url.toLocalFile().toStdString());
        }
    }
    return paths;
}

// The part of the document string before the first "\n".
std::string WindowTitle(UINT resourceId) {
    const std::string text = AfxLoadString(resourceId);
    // Without a newline, find gives npos and substr returns the whole string.
    return text.substr(0, text.find('\n'));
}

}  // namespace

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
    // Covers a frame deleted without going through DestroyWindow, so that the application keeps no
    // dangling pointer.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
    }
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // The style is assigned, not added to, so an override that wants other bits has to set them
    // after calling this.
    cs.style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, CDocument* document, ViewFactory makeView) {
    m_document = document;
    m_makeView = std::move(makeView);
    CREATESTRUCT cs;
    if (!PreCreateWindow(cs)) {
        return FALSE;
    }
    const std::string title = WindowTitle(resourceId);
    setWindowTitle(
        QString::fromStdString((cs.style & FWS_ADDTOTITLE) ? "Untitled - " + title : title));
    const auto& icons = AfxGetResources().icons;
    if (const auto icon = icons.find(resourceId); icon != icons.end()) {
        setWindowIcon(QIcon(QPixmap(icon->second)));
    }
    // As windows are placed: (x, y) is the outer corner, so the window manager's title bar
    // lies below it, and (cx, cy) the size of what the window holds.
    if (cs.x != CW_USEDEFAULT && cs.cx != CW_USEDEFAULT) {
        resize(cs.cx, cs.cy);
        move(cs.x, cs.y);
    }
    CreateMenus(resourceId);
    CreateAccelerators(resourceId);
    if (OnCreate(cs) == -1) {
        return FALSE;
    }
    // Comes after OnCreate, where an override can make the message bar; SetMessageText drops the
    // text while there is none.
    SetMessageText(AfxLoadString(AFX_IDS_IDLEMESSAGE));
    return TRUE;
}

int CFrameWnd::OnCreate(CREATESTRUCT&) {
    m_view = m_makeView ? m_makeView() : nullptr;
    if (!m_view) {
        return -1;
    }
    setCentralWidget(m_view);
    // The document is attached before the view's own OnCreate runs, so the view can already reach
    // it there.
    if (m_document) {
        m_document->AddView(m_view);
    }
    return m_view->OnCreate() == -1 ? -1 : 0;
}

void CFrameWnd::CreateMenus(UINT resourceId) {
    m_menu = std::make_unique<CMenu>(menuBar());
    const auto& menus = AfxGetResources().menus;
    const auto found = menus.find(resourceId);
    if (found == menus.end()) {
        return;
    }
    for (const MenuItemResource& popup : found->second.popups) {
        QMenu* menu = menuBar()->addMenu(QString::fromStdString(popup.text));
        FillMenu(menu, popup.popup);
    }
}

// Calls itself for nested popups, so each submenu gets its own three connections. A filled popup
// is tested for first, then an empty text, which means a separator; what remains is a command.
void CFrameWnd::FillMenu(QMenu* menu, const std::vector<MenuItemResource>& items) {
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenuCommands(menu); });
    connect(menu, &QMenu::aboutToHide, this,
            [this] { SetMessageText(AfxLoadString(AFX_IDS_IDLEMESSAGE)); });
    connect(menu, &QMenu::hovered, this,
            [this](QAction* action) { SetMessageText(AfxCommandPrompt(CommandIdOf(action))); });
    for (const MenuItemResource& item : items) {
        if (!item.popup.empty()) {
            FillMenu(menu->addMenu(QString::fromStdString(item.text)), item.popup);
        } else if (item.text.empty()) {
            menu->addSeparator();
        } else {
            QAction* action = NewCommandAction(QString::fromStdString(item.text), item.id);
            // Holds only until the menu is about to show, when UpdateMenuCommands works out the
            // state afresh.
            action->setEnabled(!item.grayed);
            menu->addAction(action);
        }
    }
}

QAction* CFrameWnd::NewCommandAction(const QString& text, UINT id) {
    auto* action = new QAction(text, this);
    SetCommandId(action, id);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return action;
}

void CFrameWnd::CreateAccelerators(UINT resourceId) {
    const auto& tables = AfxGetResources().accelerators;
    const auto found = tables.find(resourceId);
    if (found == tables.end()) {
        return;
    }
    for (const AcceleratorResource& accelerator : found->second) {
        // A shortcut goes straight to OnCommand and not through the menu's QAction, whose enabled
        // state may date from the last time the menu opened.
        auto* shortcut =
            new QShortcut(QKeySequence(QString::fromStdString(accelerator.keys)), this);
        const UINT id = accelerator.command;
        connect(shortcut, &QShortcut::activated, this, [this, id] { OnCommand(id); });
    }
}

void CFrameWnd::OnCommand(UINT id) {
    // A command that its update handler disables does not run, whichever way it was given.
    CCmdUI state(id, nullptr);
    // The state starts out enabled, so a command without an update handler goes on to Run, where
    // it does nothing if no target handles it.
    if (OnCmdMsg(id, CommandCall::Update, &state) && !state.IsEnabled()) {
        return;
    }
    OnCmdMsg(id, CommandCall::Run, nullptr);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) {
    // The first target to return TRUE ends the search, so a handler in the view hides one for the
    // same id in the document, the frame or the application.
    if (m_view && m_view->OnCmdMsg(id, call, update)) {
        return TRUE;
    }
    if (m_document && m_document->OnCmdMsg(id, call, update)) {
        return TRUE;
    }
    if (OnFrameCommand(id, call, update)) {
        return TRUE;
    }
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, call, update);
}

BOOL CFrameWnd::OnFrameCommand(UINT id, CommandCall call, CCmdUI* update) {
    QWidget* bar = nullptr;
    if (id == ID_VIEW_TOOLBAR && m_toolBar) {
        bar = m_toolBar->Widget();
    } else if (id == ID_VIEW_STATUS_BAR && m_messageBar) {
        bar = m_messageBar->Widget();
    }
    if (!bar) {
        return FALSE;
    }
    // isHidden tells whether the bar itself was hidden, whereas isVisible would also be false
    // while the frame is not on the screen and would give the wrong check mark.
    return Handle(
        call, update, [bar] { bar->setVisible(bar->isHidden()); },
        [bar](CCmdUI* ui) { ui->SetCheck(!bar->isHidden()); });
}

void CFrameWnd::UpdateAction(QAction* action) {
    const UINT id = CommandIdOf(action);
    // Separators, submenus and actions with id 0 stand for no command; routing them would find no
    // handler and disable them.
    if (action->isSeparator() || action->menu() || id == 0) {
        return;
    }
    CCmdUI update(id, action);
    if (!OnCmdMsg(id, CommandCall::Update, &update)) {
        action->setEnabled(OnCmdMsg(id, CommandCall::HasHandler, nullptr));
    }
}

void CFrameWnd::UpdateMenuCommands(QMenu* menu) {
    if (CWinApp* app = AfxGetApp(); app && app->m_pRecentFileList) {
        // Comes before the loop, so that the loop sees the menu as the recent file list leaves it.
        app->m_pRecentFileList->UpdateMenu(*this, menu);
    }
    for (QAction* action : menu->actions()) {
        UpdateAction(action);
    }
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    // Toolbar buttons have no moment of opening as menus do, so their state is refreshed here, and
    // only while the bar can be seen.
    if (m_toolBar && m_toolBar->Widget()->isVisible()) {
        for (QAction* action : m_toolBar->Widget()->actions()) {
            UpdateAction(action);
        }
    }
}

BOOL CFrameWnd::ShowWindow(int command) {
    // Read before the switch changes it, because the result tells whether the window was visible
    // before the call.
    const bool wasVisible = isVisible();
    switch (command) {
        case SW_HIDE:
            hide();
            break;
        case SW_SHOWMAXIMIZED:
            showMaximized();
            break;
        default:
            show();
            break;
    }
    // Without a window manager (a bare X server) nobody else gives the window the keys.
    if (command != SW_HIDE) {
        activateWindow();
    }
    return wasVisible;
}

void CFrameWnd::UpdateWindow() {
    // A window is on the screen once the window manager has put it there, some round trips
    // after it was shown. Waiting for that here, a little, gives the program a painted window
    // before it goes on to a long task such as the first picture's decode.
    constexpr int kLongestWaitMs = 300;
    QElapsedTimer waited;
    waited.start();
    // Becomes true only when the window is exposed during the loop. A window already exposed on
    // entry skips the loop, leaves this false and is repainted below.
    bool exposedNow = false;
    while (isVisible() && windowHandle() && !windowHandle()->isExposed() &&
           waited.elapsed() < kLongestWaitMs) {
        // User input stays queued, so that no click or key starts a command in the middle of the
        // wait. Other events do run and may hide the window, which is why the loop tests isVisible
        // and windowHandle again each time round.
        QCoreApplication::processEvents(
            QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents, 10);
        exposedNow = windowHandle() && windowHandle()->isExposed();
    }
    // Qt paints a window as it is exposed; painting it once more would only cost time.
    if (!exposedNow) {
        repaint();
    }
    QGuiApplication::sync();
}

void CFrameWnd::DragAcceptFiles(BOOL accept) {
    m_acceptFiles = accept;
    setAcceptDrops(accept);
}

void CFrameWnd::EnableDocking(DWORD) {
    // Qt's main window takes toolbars on every side; what each bar allows is its own.
}

void CFrameWnd::DockControlBar(CToolBar* bar) {
    addToolBar(Qt::TopToolBarArea, bar->Widget());
}

void CFrameWnd::SetMessageText(const std::string& text) {
    if (m_messageBar) {
        m_messageBar->SetPaneText(0, text);
    }
}

void CFrameWnd::OnClose() {
    // The document lets go of its contents while the view still exists; DestroyWindow takes the
    // view down next.
    if (m_document) {
        m_document->OnCloseDocument();
    }
    DestroyWindow();
}

void CFrameWnd::DestroyWindow() {
    // Deletion is deferred, so a second close can still arrive; this keeps the view's OnDestroy
    // from running twice.
    if (m_destroyed) {
        return;
    }
    m_destroyed = true;
    if (m_view) {
        m_view->OnDestroy();
    }
    hide();
    // The call may come from this window's own closeEvent, so deleting it at once would destroy an
    // object whose method is still running.
    deleteLater();
    // Only the main window ends the program; another frame just goes away.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        QCoreApplication::quit();
    }
}

void CFrameWnd::OnDropFiles(HDROP drop) {
    // The base only frees the drop. An override takes over that duty and has to call DragFinish
    // itself, once it has read the paths.
    DragFinish(drop);
}

void CFrameWnd::closeEvent(QCloseEvent* event) {
    // The window goes away through OnClose, which closes the document first.
    event->ignore();
    OnClose();
}

void CFrameWnd::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without a single local file is not accepted, so the user sees at once that it cannot
    // be dropped here.
    if (m_acceptFiles && !LocalFiles(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void CFrameWnd::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths = LocalFiles(event->mimeData());
    if (!m_acceptFiles || paths.empty()) {
        return;
    }
    event->acceptProposedAction();
    // Ownership passes to OnDropFiles with the raw pointer; nothing here deletes it afterwards.
    OnDropFiles(new CDropFiles{std::move(paths)});
}
