#include "app/KorvelApp.h"

#include "app/AboutDlg.h"
#include "app/KorvelView.h"
#include "app/MainFrame.h"
#include "document/KorvelDoc.h"
#include "document/RescaleMenu.h"
#include "loading/LoadPicture.h"
#include "loading/ProgramPlace.h"
#include "platform/ui/SingleDocTemplate.h"
#include "res/Resources.h"
#include "res/resource.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr const char* kBuildTreeEntryName = "korvel-build-tree";
constexpr const char* kBuildTreeShownName = "korvel (build tree)";

// The largest picture the viewer holds, from the profile's "Limits" group; a missing or
// non-positive value keeps the machine's default.
void ReadPictureBudget(const CWinApp& app) {
    PictureBudget budget = MachinePictureBudget();
    const auto read = [&app](const char* entry, std::uint64_t unit) -> std::uint64_t {
        const long long count =
            std::strtoll(app.GetProfileString("Limits", entry, "0").c_str(), nullptr, 10);
        if (count <= 0) {
            return 0;
        }
        const auto units = static_cast<std::uint64_t>(count);
        return units > UINT64_MAX / unit ? UINT64_MAX : units * unit;
    };
    if (const std::uint64_t bytes = read("MaxPictureMiB", kBytesPerMiB); bytes > 0) {
        budget.maxPixelBytes = bytes;
    }
    if (const std::uint64_t pixels = read("MaxMegapixels", kPixelsPerMegapixel); pixels > 0) {
        budget.maxPixels = pixels;
    }
    SetPictureBudget(budget);
}

}  // namespace

CKorvelApp::CKorvelApp() {
    AfxSetResources(&KorvelResources());
}

BOOL CKorvelApp::InitInstance() {
    Enable3dControlsStatic();
    SetRegistryKey("Ombrix");
    LoadStdProfileSettings(4);
    ReadPictureBudget(*this);
    // The picture on the command line decodes while the windows are made.
    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    if (!commandLine.m_strFileName.empty()) {
        StartEarlyDecode(commandLine.m_strFileName, 0);
    }
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RuntimeClass<CKorvelDoc>,
                                          RuntimeClass<CMainFrame>, RuntimeClass<CKorvelView>));
    EnableShellOpen();
    // An installed viewer has the system's desktop entry; only one run from its build tree
    // offers itself to the desktop through an entry in the user's home. That entry has a name
    // of its own: under the system's name it would hide the installed viewer's entry, and its
    // types, from the desktop once korvel is installed.
    if (RunningProgramPlace() == ProgramPlace::kBuildTree) {
        SetShellEntry(kBuildTreeEntryName, kBuildTreeShownName);
        RegisterShellFileTypes(TRUE);
    }

    if (!ProcessShellCommand(commandLine)) {
        return FALSE;
    }
    const auto* mainFrame = dynamic_cast<const CMainFrame*>(m_pMainWnd);
    m_pMainWnd->ShowWindow(!mainFrame || mainFrame->StartsMaximized() ? SW_SHOWMAXIMIZED
                                                                      : SW_SHOWNORMAL);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->DragAcceptFiles(TRUE);
    auto* document = dynamic_cast<CKorvelDoc*>(m_pMainWnd->GetActiveDocument());
    document->m_pMainFrame = m_pMainWnd;

    CMenu* viewMenu = ViewMenu(m_pMainWnd);
    viewMenu->EnableMenuItem(kRescaleModePosition, MF_BYPOSITION | MF_GRAYED);
    viewMenu->GetSubMenu(static_cast<int>(kRescaleModePosition))
        ->CheckMenuItem(0, MF_BYPOSITION | MF_CHECKED);

    OpenCommandLinePictures(commandLine);
    return TRUE;
}

// A picture named on the command line (or by the desktop, through the desktop entry) opens as
// any other picture does. Several named together are the pictures that Space and Backspace
// step through, in the order they were named, instead of the first one's folder.
void CKorvelApp::OpenCommandLinePictures(const CCommandLineInfo& commandLine) {
    if (commandLine.m_strFileName.empty()) {
        return;
    }
    auto* document = dynamic_cast<CKorvelDoc*>(m_pMainWnd->GetActiveDocument());
    m_commandLinePictures.assign(1, commandLine.m_strFileName);
    m_commandLinePictures.insert(m_commandLinePictures.end(), commandLine.m_otherFileNames.begin(),
                                 commandLine.m_otherFileNames.end());
    if (m_commandLinePictures.size() > 1) {
        document->SetFolderList(m_commandLinePictures);
    }
    document->OpenPicture(commandLine.m_strFileName);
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
