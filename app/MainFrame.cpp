/*
 * Places the main window, builds its bars and keeps them in step with the picture. Creation asks
 * for a placement fitted to the work area, and closing writes the current one back for the next
 * run. The worker's WM_SHOW_ZOOM message refreshes the zoom pane and the picture pane together.
 * Full screen remembers what it hides, so that leaving it restores the same bars and window state.
 * The Esc command is shared between cancelling an open and leaving full screen.
 */
#include "app/MainFrame.h"

#include "app/WindowPlacement.h"
#include "app/ZoomText.h"
#include "display/DisplayMessages.h"
#include "display/RescaleModes.h"
#include "document/KorvelDoc.h"
#include "document/PictureFileTypes.h"
#include "document/RescaleMenu.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Resources.h"
#include "platform/ui/SystemParameters.h"
#include "res/resource.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

// The order gives the pane numbers used below: OnShowZoom writes to pane 1, ShowPicture to
// kPicturePane, so a pane put in before these shifts both.
const UINT kIndicators[] = {
    ID_SEPARATOR,  // the message pane
    IDS_ZOOM_PANE, IDS_PICTURE_PANE, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL,
};
constexpr int kPicturePane = 2;
// What a window manager's frame usually adds beyond the sizing border: its title bar.
constexpr SIZE kFrameAllowance = {0, 32};

// "6000 × 4000, 24-bit, AreaLinear": the checked mode as the modes' table names its menu item,
// without the access key's &.
std::string PictureText(const ShownPictureSize& picture, CFrameWnd* frame) {
    std::string text = std::to_string(picture.width) + " \u00D7 " + std::to_string(picture.height) +
                       ", " + std::to_string(picture.bpp) + "-bit";
    // The menu's check mark is the source for the mode shown here; with no menu the text ends
    // after the bit depth.
    CMenu* modes = RescaleModeMenu(frame);
    for (const RescaleModeEntry& entry : RescaleModes()) {
        const auto position = static_cast<UINT>(MenuPosition(entry.mode));
        if (modes && (modes->GetMenuState(position, MF_BYPOSITION) & MF_CHECKED)) {
            std::string name = entry.menuText;
            name.erase(std::remove(name.begin(), name.end(), '&'), name.end());
            text += ", " + name;
        }
    }
    return text;
}

}  // namespace

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) {
        return FALSE;
    }
    // Without this style the framework doesn't add the document's name to the window title.
    cs.style &= ~FWS_ADDTOTITLE;
    RECT workArea{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &workArea, 0);
    // The sizing border counts on both sides: a border of 4 makes the allowance 2 * 4 + 0 = 8
    // across and 2 * 4 + 32 = 40 down.
    const int frameWidth = GetSystemMetrics(SM_CXFRAME);
    const int frameHeight = GetSystemMetrics(SM_CYFRAME);
    // The restored window lies wholly inside the work area, its title bar included.
    const WindowPlacement placement = PlaceMainWindow(
        workArea, ReadWindowPlacement(),
        SIZE{2 * frameWidth + kFrameAllowance.cx, 2 * frameHeight + kFrameAllowance.cy});
    cs.x = placement.x;
    cs.y = placement.y;
    cs.cx = placement.width;
    cs.cy = placement.height;
    // Kept for start-up, which asks StartsMaximized when it first shows the window.
    m_startsMaximized = placement.maximized;
    return TRUE;
}

void CMainFrame::OnClose() {
    // A window that isn't on screen has no placement worth keeping, so the stored one stays.
    if (isVisible()) {
        // normalGeometry is the restored rectangle even while the window is maximised or full
        // screen, but it leaves out the frame. WindowPlacement wants the outer corner, so the
        // frame's offset is taken off: an inner corner of (100, 132) with an offset of (4, 32) is
        // stored as (96, 100). The size stays the inner one. In full screen the maximised state
        // comes from what ToggleFullScreen noted on entering.
        const QRect inner = normalGeometry();
        const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
        WriteWindowPlacement({inner.x() - frameOffset.x(), inner.y() - frameOffset.y(),
                              inner.width(), inner.height(),
                              isFullScreen() ? m_wasMaximized : isMaximized()});
    }
    CFrameWnd::OnClose();
}

int CMainFrame::OnCreate(CREATESTRUCT& cs) {
    if (CFrameWnd::OnCreate(cs) == -1) {
        return -1;
    }
    // Any bar that can't be made fails the whole creation with -1.
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                   CBRS_FLYBY | CBRS_SIZE_DYNAMIC) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME)) {
        return -1;
    }
    if (!m_wndStatusBar.Create(this) ||
        !m_wndStatusBar.SetIndicators(kIndicators, sizeof kIndicators / sizeof kIndicators[0])) {
        return -1;
    }
    // Both the toolbar and the frame must allow docking before the bar can be docked.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}

void CMainFrame::OnDropFiles(HDROP drop) {
    // The path stays as dropped: file names are case-sensitive here, so only the extension
    // is compared without regard to case.
    const std::string path = DragQueryFile(drop, 0);
    // The path is already copied, so the drop can be released here, ahead of the early return.
    // Only the first dropped file is used.
    DragFinish(drop);
    if (!HasPictureExtension(path)) {
        return;
    }
    if (auto* document = dynamic_cast<CKorvelDoc*>(GetActiveDocument())) {
        document->OpenPicture(path);
    }
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SHOW_ZOOM) {
        return OnShowZoom(wParam, lParam);
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

LRESULT CMainFrame::OnShowZoom(WPARAM wParam, LPARAM lParam) {
    const std::string text =
        lParam != 0
            ? AfxLoadString(IDS_ZOOM_PANE)
            : ZoomText(std::bit_cast<float>(static_cast<std::uint32_t>(wParam & 0xFFFFFFFFu)));
    m_wndStatusBar.SetPaneText(1, text, TRUE);
    ShowPicture(lParam != 0);
    return 0;
}

void CMainFrame::ShowPicture(bool blank) {
    const auto* document = dynamic_cast<CKorvelDoc*>(GetActiveDocument());
    // No size, whether from a blank request, a missing document or a document without one, leads
    // to the default text.
    const std::optional<ShownPictureSize> size =
        !blank && document ? document->PictureSize() : std::nullopt;
    m_wndStatusBar.SetPaneText(
        kPicturePane, size ? PictureText(*size, this) : AfxLoadString(IDS_PICTURE_PANE), TRUE);
}

// Full screen shows the picture alone: no menus, toolbar or status bar, fitted to the screen.
void CMainFrame::ToggleFullScreen() {
    QToolBar* toolBar = m_wndToolBar.Widget();
    QStatusBar* statusBar = m_wndStatusBar.Widget();
    if (!isFullScreen()) {
        // Noted before anything is hidden, or the answers would describe full screen itself. A bar
        // that the user had already hidden therefore stays hidden afterwards.
        m_toolBarWasShown = !toolBar->isHidden();
        m_statusBarWasShown = !statusBar->isHidden();
        m_wasMaximized = isMaximized();
        menuBar()->hide();
        toolBar->hide();
        statusBar->hide();
        showFullScreen();
    } else {
        menuBar()->show();
        toolBar->setVisible(m_toolBarWasShown);
        statusBar->setVisible(m_statusBarWasShown);
        if (m_wasMaximized) {
            showMaximized();
        } else {
            showNormal();
        }
    }
    // The room for the picture changes in both directions, so the fit is asked for on entering and
    // on leaving.
    OnCommand(ID_VIEW_FIT_IMAGE);
}

BOOL CMainFrame::OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) {
    // Esc stops an open under way first; only with none running does it leave full screen.
    if (id == ID_CANCEL_OPEN) {
        const auto* document = dynamic_cast<const CKorvelDoc*>(GetActiveDocument());
        if (!document || !document->IsOpening()) {
            // Only the id changes; the command then runs through the same branch as leaving full
            // screen directly. While an open is under way the id stays and goes to the base class.
            id = ID_VIEW_LEAVE_FULL_SCREEN;
        }
    }
    if (id == ID_VIEW_FULL_SCREEN) {
        return Handle(
            call, update, [this] { ToggleFullScreen(); },
            [this](CCmdUI* ui) { ui->SetCheck(isFullScreen()); });
    }
    if (id == ID_VIEW_LEAVE_FULL_SCREEN) {
        return Handle(
            call, update, [this] { ToggleFullScreen(); },
            [this](CCmdUI* ui) { ui->Enable(isFullScreen()); });
    }
    return CFrameWnd::OnCmdMsg(id, call, update);
}
