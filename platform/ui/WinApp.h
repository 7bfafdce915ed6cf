// The application object: start-up, the event loop with idle processing, the profile and
// the recent-file list, the document template, and the commands that belong to no window.
#pragma once

#include "platform/ui/CmdTarget.h"
#include "platform/ui/CommandLineInfo.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CFrameWnd;
class CRecentFileList;
class CSingleDocTemplate;

class CWinApp : public CCmdTarget {
  public:
    // Without a name the application's title is string AFX_IDS_APP_TITLE.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // Called while the event loop has nothing to do, with 0, 1, … until it returns FALSE.
    virtual BOOL OnIdle(LONG count);
    // Closes the main window (and with it the document) if it is still there.
    virtual int ExitInstance();
    // The event loop, until the main window has gone; then ExitInstance.
    int Run();

    std::string GetAppName() const;

    // Controls take the look of the running Qt style; nothing to switch on.
    void Enable3dControlsStatic() {}
    // The profile becomes the INI file of organisation key, application GetAppName().
    void SetRegistryKey(const char* key);
    void LoadStdProfileSettings(UINT maxRecentFiles = 4);
    void AddDocTemplate(CSingleDocTemplate* docTemplate);
    // Files reach a running program through its command line only; nothing to switch on.
    void EnableShellOpen() {}
    // Writes the program's desktop entry into the user's applications folder.
    void RegisterShellFileTypes(BOOL compatible = FALSE);
    // The entry RegisterShellFileTypes writes: its file's name and the name the desktop shows;
    // by default the application's name, and the template's own.
    void SetShellEntry(std::string entryName, std::string shownName);
    void ParseCommandLine(CCommandLineInfo& info);
    // Makes the empty document with its frame and view. A file named on the command line is
    // left to the application, which opens it once it has set itself up.
    BOOL ProcessShellCommand(CCommandLineInfo& info);

    virtual void AddToRecentFileList(const std::string& path);

    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue) const;
    BOOL WriteProfileString(const std::string& section, const std::string& entry,
                            const std::string& value);
    void RemoveProfileSection(const std::string& section);
    // Replaces the whole section by these entries in one write of the settings file: a list
    // written entry by entry rewrote and synced the file once per entry, and an end between two
    // writes left half a list.
    BOOL WriteProfileSection(const std::string& section,
                             const std::vector<std::pair<std::string, std::string>>& entries);

    BOOL OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) override;

    CFrameWnd* m_pMainWnd = nullptr;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;

  private:
    std::string m_appName;
    std::string m_shellEntryName;
    std::string m_shellShownName;
    std::string m_registryKey;
    std::vector<std::unique_ptr<CSingleDocTemplate>> m_templates;
};

CWinApp* AfxGetApp();

// Sets the framework up on the calling thread, which becomes the GUI thread: the thread
// messages of other threads reach it through Qt's event loop, message boxes and dialogs go
// through the dialog responder, idle processing follows the event loop, and the system
// metrics come from the running style. A QApplication must exist.
void AfxWinInit();

// The program: QApplication, AfxWinInit, InitInstance, Run.
int AfxWinMain(int argc, char** argv);
