#include "app/KorvelApp.h"

#include "app/AboutDlg.h"
#include "app/KorvelView.h"
#include "app/MainFrame.h"
#include "app/resource.h"
#include "document/KorvelDoc.h"
#include "document/RescaleMenu.h"
#include "platform/ui/SingleDocTemplate.h"
#include "res/Resources.h"

CKorvelApp::CKorvelApp() {
    AfxSetResources(&KorvelResources());
}

BOOL CKorvelApp::InitInstance() {
    Enable3dControlsStatic();
    SetRegistryKey("Ombrix");
    LoadStdProfileSettings(4);
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RuntimeClass<CKorvelDoc>,
                                          RuntimeClass<CMainFrame>, RuntimeClass<CKorvelView>));
    EnableShellOpen();
    RegisterShellFileTypes(TRUE);

    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    if (!ProcessShellCommand(commandLine)) {
        return FALSE;
    }
    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->DragAcceptFiles(TRUE);
    auto* document = dynamic_cast<CKorvelDoc*>(m_pMainWnd->GetActiveDocument());
    document->m_pMainFrame = m_pMainWnd;

    CMenu* viewMenu = ViewMenu(m_pMainWnd);
    viewMenu->EnableMenuItem(kRescaleModePosition, MF_BYPOSITION | MF_GRAYED);
    viewMenu->GetSubMenu(static_cast<int>(kRescaleModePosition))
        ->CheckMenuItem(0, MF_BYPOSITION | MF_CHECKED);

    // A picture named on the command line (or by the desktop, through the desktop entry)
    // opens as any other picture does.
    if (!commandLine.m_strFileName.empty()) {
        document->OpenPicture(commandLine.m_strFileName);
    }
    return TRUE;
}

BOOL CKorvelApp::OnIdle(LONG count) {
    if (auto* document =
            m_pMainWnd ? dynamic_cast<CKorvelDoc*>(m_pMainWnd->GetActiveDocument()) : nullptr) {
        document->ShowPathInsteadOfReady();
    }
    return CWinApp::OnIdle(count);
}

BOOL CKorvelApp::OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) {
    if (id == ID_APP_ABOUT) {
        return Handle(call, [this] { OnAppAbout(); });
    }
    return CWinApp::OnCmdMsg(id, call, update);
}

void CKorvelApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}
