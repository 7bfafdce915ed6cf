#include "platform/ui/QtDialogResponder.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/FrameworkIds.h"
#include "platform/ui/WinApp.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

QWidget* Owner() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

QString NameFilter(const FileFilter& filter) {
    QStringList patterns;
    for (const std::string& pattern : filter.patterns) {
        patterns << QString::fromStdString(pattern);
    }
    // Qt reads the patterns from the last parentheses and hides them from the user.
    return QString::fromStdString(filter.text) + " (" + patterns.join(' ') + ")";
}

}  // namespace

std::optional<std::string> CQtDialogResponder::ChooseFile(const FileDialogRequest& request) {
    QFileDialog dialog(Owner());
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // A typed name need not exist; the program says so itself when it cannot open it. The
    // save dialog's default extension and overwrite question are the program's too.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const FileFilter& filter : request.filters) {
        filters << NameFilter(filter);
    }
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

int CQtDialogResponder::ShowMessageBox(const std::string& text, const std::string& caption,
                                       UINT type) {
    const bool question = (type & 0x0F) == MB_YESNO;
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::Warning,
                    QString::fromStdString(caption), QString::fromStdString(text),
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, Owner());
    const int answer = box.exec();
    if (!question) {
        return IDOK;
    }
    return answer == QMessageBox::Yes ? IDYES : IDNO;
}

int CQtDialogResponder::RunDialog(CDialog& dialog) {
    const std::unique_ptr<QDialog> widget = dialog.CreateDialogWidget(Owner());
    return widget->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
