/*
 * Holds the one responder that answers the program's dialogs, makes Qt's on first use, and sends
 * message boxes to whichever is current when they are shown.
 */
#include "platform/ui/DialogResponder.h"

#include "platform/thread/MessageBox.h"
#include "platform/ui/QtDialogResponder.h"
#include "platform/ui/WinApp.h"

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
    // The previous responder is destroyed here, so a reference to it must not be kept. After a
    // null argument the next AfxGetDialogResponder makes Qt's again.
    Responder() = std::move(responder);
}

void InstallMessageBoxPresenter() {
    // The thread platform brings every box to the GUI thread, so the responder runs there.
    SetMessageBoxPresenter([](const std::string& text, UINT type) {
        return AfxGetDialogResponder().ShowMessageBox(text, Caption(), type);
    });
}
