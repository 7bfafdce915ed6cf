// Who answers the program's dialogs: Qt's dialogs on the screen, a script in the tests.
// Every file dialog, message box and modal dialog of the program goes through the one
// responder, on the GUI thread.
#pragma once

#include "platform/WinTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDialog;

struct FileFilter {
    std::string text;                   // as the filter string gives it
    std::vector<std::string> patterns;  // "*.bmp" …
};

struct FileDialogRequest {
    bool open = true;  // false: save
    std::vector<FileFilter> filters;
};

class CDialogResponder {
  public:
    virtual ~CDialogResponder() = default;

    // The chosen path as the user gave it, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> ChooseFile(const FileDialogRequest& request) = 0;
    // IDOK, IDYES, IDNO … as the box's type offers them.
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) = 0;
    // Runs the dialog modally; its result (IDOK, IDCANCEL).
    virtual int RunDialog(CDialog& dialog) = 0;
};

// Qt's dialogs until a test puts its own responder in.
CDialogResponder& AfxGetDialogResponder();
void AfxSetDialogResponder(std::unique_ptr<CDialogResponder> responder);

// Routes the core's message boxes (AfxMessageBox) to the responder with the application's
// title as caption. A box asked for on another thread reaches the GUI thread later, and the
// asking thread goes on at once (MessageBox.h).
void InstallMessageBoxPresenter();
