// Answers the program's dialogs from a script and records what they asked.
#pragma once

#include "platform/ui/DialogResponder.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

struct RecordedBox {
    std::string text;
    std::string caption;
    UINT type;
};

struct RecordedDialog {
    UINT templateId;
    std::string title;
    std::vector<std::string> texts;  // of its labels and buttons, in creation order
};

class ScriptedResponder : public CDialogResponder {
  public:
    // What the next file dialogs answer; nullopt cancels. An empty script cancels too.
    void QueueFile(std::optional<std::string> path) { m_files.push_back(std::move(path)); }
    // What the next yes/no boxes answer (IDYES, IDNO); without one, IDYES.
    void QueueAnswer(int answer) { m_answers.push_back(answer); }

    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
    int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) override;
    int RunDialog(CDialog& dialog) override;

    std::vector<FileDialogRequest> fileRequests;
    std::vector<RecordedBox> boxes;
    std::vector<RecordedDialog> dialogs;

    std::vector<std::string> BoxTexts() const;

  private:
    std::deque<std::optional<std::string>> m_files;
    std::deque<int> m_answers;
};

// Installs a fresh responder and returns it; the framework owns it.
ScriptedResponder& InstallScriptedResponder();
