// The program's own responder: Qt's dialogs, modal to the main window.
#pragma once

#include "platform/ui/DialogResponder.h"

class CQtDialogResponder : public CDialogResponder {
  public:
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
    int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) override;
    int RunDialog(CDialog& dialog) override;
};
