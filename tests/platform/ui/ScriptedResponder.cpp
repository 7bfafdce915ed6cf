/*
 * Answers dialog requests from two queues that a test fills beforehand, and keeps a record of each
 * request for the test to read afterwards. Files and message boxes are recorded before an answer
 * is looked up, so a request that meets an empty queue is still on record.
 */
#include "ScriptedResponder.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/FrameworkIds.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>

std::optional<std::string> ScriptedResponder::ChooseFile(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (m_files.empty()) {
        return std::nullopt;
    }
    auto answer = m_files.front();
    m_files.pop_front();
    return answer;
}

int ScriptedResponder::ShowMessageBox(const std::string& text, const std::string& caption,
                                      UINT type) {
    boxes.push_back({text, caption, type});
    // The mask drops icon and default-button flags. Boxes other than MB_YESNO get IDOK and leave
    // the queued answers for later.
    if ((type & 0x0F) != MB_YESNO) {
        return IDOK;
    }
    if (m_answers.empty()) {
        return IDYES;
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

int ScriptedResponder::RunDialog(CDialog& dialog) {
    // The dialog is built only to be read: its direct children give the texts, and IDOK is
    // returned without waiting for input.
    const auto widget = dialog.CreateDialogWidget(nullptr);
    RecordedDialog record{dialog.TemplateId(), widget->windowTitle().toStdString(), {}};
    for (QObject* child : widget->children()) {
        if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().isEmpty()) {
            record.texts.push_back(label->text().toStdString());
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            record.texts.push_back(button->text().toStdString());
        }
    }
    dialogs.push_back(std::move(record));
    return IDOK;
}

std::vector<std::string> ScriptedResponder::BoxTexts() const {
    std::vector<std::string> texts;
    for (const RecordedBox& box : boxes) {
        texts.push_back(box.text);
    }
    return texts;
}

ScriptedResponder& InstallScriptedResponder() {
    auto responder = std::make_unique<ScriptedResponder>();
    // Taken before the move, which passes on ownership but leaves the object where it is.
    ScriptedResponder& installed = *responder;
    AfxSetDialogResponder(std::move(responder));
    return installed;
}
