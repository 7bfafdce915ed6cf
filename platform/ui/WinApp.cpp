/*
 * Puts an MFC-style application object on top of Qt. AfxWinMain creates the QApplication,
 * AfxWinInit ties thread messages and idle processing to its event loop, and control then passes
 * to the CWinApp that registered itself in theApp on construction, so that object must already
 * exist. The profile functions keep no settings object between calls: each builds one anew from
 * the registry key and the application name.
 */
#include "platform/ui/WinApp.h"

#include "platform/gdi/SystemMetrics.h"
#include "platform/thread/Messages.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/DialogResponder.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/FrameworkIds.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ShellRegistration.h"
#include "platform/ui/SingleDocTemplate.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QUrl>

namespace {

CWinApp* theApp = nullptr;

// Called each time the event dispatcher is about to block. An OnIdle that runs an event loop of
// its own would lead back here, so the flag turns nested calls away.
void RunIdle() {
    static bool running = false;
    CWinApp* app = AfxGetApp();
    if (!app || running) {
        return;
    }
    running = true;
    for (LONG count = 0; app->OnIdle(count); ++count) {
    }
    running = false;
}

// Creates two scroll bar widgets just to ask their size, so a QApplication must exist. The hint is
// in logical pixels: 14 at a ratio of 1.5 is stored as 21.
void SetMetricsFromStyle() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // The bars as the style makes them, in device pixels as the view counts.
    const QScrollBar vertical(Qt::Vertical);
    const QScrollBar horizontal(Qt::Horizontal);
    SetSystemMetric(SM_CXVSCROLL, qRound(vertical.sizeHint().width() * ratio));
    SetSystemMetric(SM_CYHSCROLL, qRound(horizontal.sizeHint().height() * ratio));
    // Qt places a window by its client area; the window manager draws the border outside.
    SetSystemMetric(SM_CXFRAME, 0);
    SetSystemMetric(SM_CYFRAME, 0);
}

}  // namespace

CWinApp* AfxGetApp() {
    return theApp;
}

// A null name is kept as an empty one, which makes GetAppName load the title string. The object
// constructed last is the one AfxGetApp returns.
CWinApp::CWinApp(const char* appName) : m_appName(appName ? appName : "") {
    theApp = this;
}

// From a destructor the call reaches CWinApp's own ExitInstance, not an override. theApp is
// cleared last, so AfxGetApp still answers while the window and the templates go.
CWinApp::~CWinApp() {
    ExitInstance();
    m_templates.clear();
    if (theApp == this) {
        theApp = nullptr;
    }
}

std::string CWinApp::GetAppName() const {
    return m_appName.empty() ? AfxLoadString(AFX_IDS_APP_TITLE) : m_appName;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

// Count 0 refreshes the command states and asks for another call; count 1 returns FALSE, so an
// idle pass makes two calls unless an override asks for more.
BOOL CWinApp::OnIdle(LONG count) {
    if (count == 0 && m_pMainWnd) {
        m_pMainWnd->OnIdleUpdateCmdUI();
    }
    return count < 1;
}

int CWinApp::ExitInstance() {
    if (CFrameWnd* frame = m_pMainWnd) {
        frame->OnClose();
        delete frame;
    }
    return 0;
}

int CWinApp::Run() {
    QApplication::exec();
    // The main window went with deleteLater, which only a running loop carries out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ExitInstance();
}

void CWinApp::SetRegistryKey(const char* key) {
    m_registryKey = key;
}

void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles) {
    if (maxRecentFiles == 0) {
        return;
    }
    m_pRecentFileList = std::make_unique<CRecentFileList>(
        ID_FILE_MRU_FILE1, "Recent File List", "File%d", static_cast<int>(maxRecentFiles));
    m_pRecentFileList->ReadList();
}

// Takes ownership: the template must come from new, and the caller must not delete it.
void CWinApp::AddDocTemplate(CSingleDocTemplate* docTemplate) {
    m_templates.emplace_back(docTemplate);
}

void CWinApp::RegisterShellFileTypes(BOOL) {
    for (const auto& docTemplate : m_templates) {
        WriteDesktopEntry(*docTemplate, m_shellEntryName.empty() ? GetAppName() : m_shellEntryName,
                          m_shellShownName);
    }
}

void CWinApp::SetShellEntry(std::string entryName, std::string shownName) {
    m_shellEntryName = std::move(entryName);
    m_shellShownName = std::move(shownName);
}

// Given -x, a.png, --, -b.png it skips -x, makes a.png the file to open and puts -b.png among the
// others, since after -- a leading dash no longer marks an option.
void ParseCommandLineArguments(const std::vector<std::string>& arguments, CCommandLineInfo& info) {
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
            continue;
        }
        if (options && argument.starts_with('-')) {
            continue;
        }
        // A file manager may hand over a file URI; a relative path would not reopen from the
        // recent-file list once the program runs elsewhere.
        const QString text = QString::fromStdString(argument);
        const QUrl url(text);
        // Only text with the file scheme counts as local and has its percent escapes decoded, %20
        // to a blank; a plain path is used as it stands.
        const QString path = url.isLocalFile() ? url.toLocalFile() : text;
        const std::string file = QFileInfo(path).absoluteFilePath().toStdString();
        if (info.m_nShellCommand == CCommandLineInfo::FileOpen) {
            info.m_otherFileNames.push_back(file);
        } else {
            info.m_strFileName = file;
            info.m_nShellCommand = CCommandLineInfo::FileOpen;
        }
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    std::vector<std::string> arguments;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype index = 1; index < all.size(); ++index) {
        arguments.push_back(all[index].toStdString());
    }
    ParseCommandLineArguments(arguments, info);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo&) {
    return !m_templates.empty() && m_templates.front()->OpenNewDocument() != nullptr;
}

void CWinApp::AddToRecentFileList(const std::string& path) {
    if (m_pRecentFileList) {
        m_pRecentFileList->Add(path);
        m_pRecentFileList->WriteList();
    }
}

namespace {

// QSettings can be neither copied nor moved; this return works because the object is built
// directly in the caller's place.
QSettings Profile(const std::string& organisation, const std::string& application) {
    return QSettings(QSettings::IniFormat, QSettings::UserScope,
                     QString::fromStdString(organisation), QString::fromStdString(application));
}

QString Key(const std::string& section, const std::string& entry) {
    return QString::fromStdString(section + "/" + entry);
}

}  // namespace

std::string CWinApp::GetProfileString(const std::string& section, const std::string& entry,
                                      const std::string& defaultValue) const {
    const std::string organisation = m_registryKey.empty() ? GetAppName() : m_registryKey;
    return Profile(organisation, GetAppName())
        .value(Key(section, entry), QString::fromStdString(defaultValue))
        .toString()
        .toStdString();
}

BOOL CWinApp::WriteProfileString(const std::string& section, const std::string& entry,
                                 const std::string& value) {
    const std::string organisation = m_registryKey.empty() ? GetAppName() : m_registryKey;
    QSettings profile = Profile(organisation, GetAppName());
    profile.setValue(Key(section, entry), QString::fromStdString(value));
    // Without sync the value would be written later, and status could not yet report a failed
    // write.
    profile.sync();
    return profile.status() == QSettings::NoError;
}

void CWinApp::RemoveProfileSection(const std::string& section) {
    const std::string organisation = m_registryKey.empty() ? GetAppName() : m_registryKey;
    QSettings profile = Profile(organisation, GetAppName());
    // The name must not be empty: QSettings takes an empty key as the whole current group, here
    // the entire profile.
    profile.remove(QString::fromStdString(section));
}

BOOL CWinApp::WriteProfileSection(const std::string& section,
                                  const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::string organisation = m_registryKey.empty() ? GetAppName() : m_registryKey;
    QSettings profile = Profile(organisation, GetAppName());
    profile.remove(QString::fromStdString(section));
    for (const auto& [entry, value] : entries) {
        profile.setValue(Key(section, entry), QString::fromStdString(value));
    }
    profile.sync();
    return profile.status() == QSettings::NoError;
}

BOOL CWinApp::OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) {
    if (id == ID_APP_EXIT) {
        return Handle(call, [this] {
            if (m_pMainWnd) {
                m_pMainWnd->OnClose();
            }
        });
    }
    // With a list of four, the ids from ID_FILE_MRU_FILE1 to ID_FILE_MRU_FILE1 + 3 belong here,
    // and the difference gives index 0 to 3. An empty slot is disabled.
    if (m_pRecentFileList && id >= ID_FILE_MRU_FILE1 &&
        id < ID_FILE_MRU_FILE1 + static_cast<UINT>(m_pRecentFileList->GetSize())) {
        return HandleUpdate(call, update, [this, id](CCmdUI* ui) {
            ui->Enable(!(*m_pRecentFileList)[static_cast<int>(id - ID_FILE_MRU_FILE1)].empty());
        });
    }
    return FALSE;
}

void AfxWinInit() {
    SetGuiThread(GetCurrentThreadId());
    QCoreApplication* qtApp = QCoreApplication::instance();
    // The handler may run on the thread that posts; the queued call moves the work to the thread
    // of qtApp, the GUI thread.
    SetQueueWakeHandler([qtApp] {
        QMetaObject::invokeMethod(
            qtApp, [] { ProcessPendingMessages(); }, Qt::QueuedConnection);
    });
    InstallMessageBoxPresenter();
    SetMetricsFromStyle();
    // A second connection would run the idle pass twice each time the loop is about to block.
    static bool idleConnected = false;
    if (!idleConnected) {
        idleConnected = true;
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, qtApp, &RunIdle);
    }
}

int AfxWinMain(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    AfxWinInit();
    CWinApp* app = AfxGetApp();
    // A failed InitInstance may have left a main window behind, so ExitInstance runs before the
    // exit code 1.
    if (!app || !app->InitInstance()) {
        if (app) {
            app->ExitInstance();
        }
        return 1;
    }
    return app->Run();
}
