// The document's commands that reach beyond the open picture: the pictures beside it in its
// folder, the clipboard and the trash.
#include "document/FolderList.h"
#include "document/KorvelDoc.h"
#include "platform/thread/MessageBox.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/StatusBar.h"
#include "res/resource.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <filesystem>

namespace {

constexpr const char* kFirstPicture = "This is the first picture of the folder";
constexpr const char* kLastPicture = "This is the last picture of the folder";

// The picture in its own colours, top row first, as other programs take it from the clipboard.
QImage ImageOf(FIBITMAP* picture) {
    FIBITMAP* rgba = FreeImage_ConvertTo32Bits(picture);
    if (!rgba) {
        return {};
    }
    const QImage bottomUp(
        FreeImage_GetBits(rgba), static_cast<int>(FreeImage_GetWidth(rgba)),
        static_cast<int>(FreeImage_GetHeight(rgba)),
        static_cast<qsizetype>(FreeImage_GetPitch(rgba)),
        FreeImage_IsTransparent(picture) ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QImage image = bottomUp.mirrored();
    FreeImage_Unload(rgba);
    return image;
}

}  // namespace

void CKorvelDoc::DecodeNextAhead() {
    m_stepFrom.clear();
    if (const auto next = m_folder.Beside(m_strPath, 1)) {
        m_ahead.Start(*next);
    }
}

// A picture that fails to open becomes the place the next step starts from; a cancelled open
// leaves the step where it was.
void CKorvelDoc::OpenBeside(int step) {
    const auto beside = m_folder.Beside(m_stepFrom.empty() ? m_strPath : m_stepFrom, step);
    if (!beside) {
        SetMessageText(step > 0 ? kLastPicture : kFirstPicture);
        return;
    }
    OpenPicture(*beside, [this, path = *beside](int shown) {
        if (!shown) {
            m_stepFrom = path;
        }
    });
}

void CKorvelDoc::OnEditCopy() {
    if (!m_pPicture) {
        return;
    }
    const QImage image = ImageOf(m_pPicture);
    if (image.isNull()) {
        AfxMessageBox("There is not enough memory to copy the picture.", MB_OK);
        return;
    }
    QGuiApplication::clipboard()->setImage(image);
}

void CKorvelDoc::OnMoveToTrash() {
    if (!m_pPicture) {
        return;
    }
    const std::string path = m_strPath;
    const std::string name = std::filesystem::path(path).filename().string();
    if (AfxMessageBox("Move " + name + " to the trash?", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        return;
    }
    // The picture beside it takes its place: the next one, or the previous at the folder's end.
    std::optional<std::string> then = m_folder.Beside(path, 1);
    if (!then) {
        then = m_folder.Beside(path, -1);
    }
    ClosePicture();
    if (!QFile::moveToTrash(QString::fromStdString(path))) {
        AfxMessageBox("The file could not be moved to the trash", MB_OK);
        OpenPicture(path);
        return;
    }
    m_folder.Remove(path);
    if (then) {
        OpenPicture(*then);
    }
}

BOOL CKorvelDoc::OnFolderCommand(UINT id, CommandCall call, CCmdUI* update) {
    const auto whenPicture = [this](CCmdUI* ui) { ui->Enable(m_pPicture != nullptr); };
    // A picture that was refused has closed the one before it; the steps go on from it.
    const auto whenPlace = [this](CCmdUI* ui) {
        ui->Enable(m_pPicture != nullptr || !m_stepFrom.empty());
    };
    switch (id) {
        case ID_GO_NEXT:
            return Handle(
                call, update, [this] { OpenBeside(1); }, whenPlace);
        case ID_GO_PREVIOUS:
            return Handle(
                call, update, [this] { OpenBeside(-1); }, whenPlace);
        case ID_EDIT_COPY:
            return Handle(
                call, update, [this] { OnEditCopy(); }, whenPicture);
        case ID_FILE_MOVE_TO_TRASH:
            return Handle(
                call, update, [this] { OnMoveToTrash(); }, whenPicture);
        default:
            return FALSE;
    }
}
