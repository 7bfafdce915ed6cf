#include "platform/ui/DialogResponder.h"

#include "platform/thread/MessageBox.h"
#include "platform/thread/Messages.h"
#include "platform/ui/QtDialogResponder.h"
#include "platform/ui/WinApp.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

std::unique_ptr<CDialogResponder>& Responder() {
    static std::unique_ptr<CDialogResponder> responder;
    return responder;
}

std::string Caption() {
    const CWinApp* app = AfxGetApp();
    return app ? app->GetAppName() : std::string();
}

}  // namespace

CDialogResponder& AfxGetDialogResponder() {
    auto& responder = Responder();
    if (!responder) {
        responder = std::make_unique<CQtDialogResponder>();
    }
    return *responder;
}

void AfxSetDialogResponder(std::unique_ptr<CDialogResponder> responder) {
    Responder() = std::move(responder);
}

void InstallMessageBoxPresenter() {
    SetMessageBoxPresenter([](const std::string& text, UINT type) {
        if (IsGuiThread()) {
            return AfxGetDialogResponder().ShowMessageBox(text, Caption(), type);
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [text, type] { AfxGetDialogResponder().ShowMessageBox(text, Caption(), type); },
            Qt::QueuedConnection);
        return IDOK;
    });
}
