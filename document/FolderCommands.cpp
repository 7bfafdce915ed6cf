// The document's commands that reach beyond the open picture: the pictures beside it in its
// folder.
#include "document/FolderList.h"
#include "document/KorvelDoc.h"
#include "loading/LoadPicture.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/StatusBar.h"
#include "res/resource.h"

namespace {

constexpr const char* kFirstPicture = "This is the first picture of the folder";
constexpr const char* kLastPicture = "This is the last picture of the folder";

}  // namespace

FIBITMAP* CKorvelDoc::LoadOrTakeAhead(const std::string& path) {
    if (FIBITMAP* ahead = m_ahead.Take(path)) {
        return ahead;
    }
    return LoadPicture(path, 0);
}

void CKorvelDoc::DecodeNextAhead() {
    m_stepFrom.clear();
    if (const auto next = PictureBeside(m_strPath, 1)) {
        m_ahead.Start(*next);
    }
}

bool CKorvelDoc::OpenBeside(int step) {
    const auto beside = PictureBeside(m_stepFrom.empty() ? m_strPath : m_stepFrom, step);
    if (!beside) {
        SetMessageText(step > 0 ? kLastPicture : kFirstPicture);
        return false;
    }
    if (!OpenPicture(*beside)) {
        m_stepFrom = *beside;
        return false;
    }
    return true;
}

BOOL CKorvelDoc::OnFolderCommand(UINT id, CommandCall call, CCmdUI* update) {
    const auto whenPicture = [this](CCmdUI* ui) { ui->Enable(m_pPicture != nullptr); };
    switch (id) {
        case ID_GO_NEXT:
            return Handle(
                call, update, [this] { OpenBeside(1); }, whenPicture);
        case ID_GO_PREVIOUS:
            return Handle(
                call, update, [this] { OpenBeside(-1); }, whenPicture);
        default:
            return FALSE;
    }
}
