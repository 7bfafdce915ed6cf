/*
 * Owns the open picture and everything that runs for it: the background open, the display worker,
 * the animation and the status text. An open ends in FinishOpen, whether it was loaded now or
 * decoded ahead, and ShowOpenedPicture then replaces the old picture and starts a new worker.
 * Drawing is asked for by messages posted to that worker, which reads the bitmaps of
 * m_displayForm, so every path that replaces or frees them must first stop the worker or give it a
 * new source. Menu commands arrive through OnCmdMsg.
 */
#include "document/KorvelDoc.h"

#include "display/DisplayMessages.h"
#include "display/DisplayThread.h"
#include "display/RescaleModes.h"
#include "document/CheckRescaleModeItem.h"
#include "document/PictureFileTypes.h"
#include "document/PictureView.h"
#include "document/RescaleMenu.h"
#include "loading/FreeImageMessages.h"
#include "loading/LoadPicture.h"
#include "loading/OpenPolicy.h"
#include "loading/PicturePages.h"
#include "loading/SafeWrite.h"
#include "pixels/BitmapHandle.h"
#include "platform/thread/MessageBox.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/WinApp.h"
#include "res/resource.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Also a marker: ShowPathInsteadOfReady replaces the status text only while it equals this.
constexpr const char* kReady = "Ready";
// Opens that end sooner pass without a word: a notice that flashes up reads as a flicker.
constexpr std::chrono::milliseconds kOpeningNoticeDelay{400};

// GIF frames that ask for no delay, or for less than a screen can show, play at the pace
// other viewers give them.
constexpr unsigned kShortestFrameMilliseconds = 20;
constexpr unsigned kUntimedFrameMilliseconds = 100;
// How often a stopped animation looks whether the view is back at the fit.
constexpr unsigned kZoomedCheckMilliseconds = 200;
// How soon a frame whose time has come looks again whether the player has made it.
constexpr unsigned kLateFrameCheckMilliseconds = 5;

// 0 gives 100, 10 gives 20 and 50 stays 50.
unsigned FrameDelay(unsigned milliseconds) {
    return milliseconds == 0 ? kUntimedFrameMilliseconds
                             : std::max(milliseconds, kShortestFrameMilliseconds);
}

// In this and the next three functions the handle is the FILE* that WriteBmp passes to
// FreeImage_SaveToHandle.
unsigned DLL_CALLCONV ReadFromStream(void* buffer, unsigned size, unsigned count,
                                     fi_handle stream) {
    return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<std::FILE*>(stream)));
}

unsigned DLL_CALLCONV WriteToStream(void* buffer, unsigned size, unsigned count, fi_handle stream) {
    return static_cast<unsigned>(std::fwrite(buffer, size, count, static_cast<std::FILE*>(stream)));
}

int DLL_CALLCONV SeekInStream(fi_handle stream, long offset, int origin) {
    return std::fseek(static_cast<std::FILE*>(stream), offset, origin);
}

long DLL_CALLCONV TellInStream(fi_handle stream) {
    return std::ftell(static_cast<std::FILE*>(stream));
}

// FreeImage_Save would open the file itself and ignore what closing it reports; writing
// through the safe write's stream leaves every check to it.
bool WriteBmp(FIBITMAP* picture, std::FILE* stream) {
    FreeImageIO io{ReadFromStream, WriteToStream, SeekInStream, TellInStream};
    return FreeImage_SaveToHandle(FIF_BMP, picture, &io, stream, 0) == TRUE;
}

// Null without a frame, and when its active view is missing or of another kind.
CPictureView* PictureViewOf(CFrameWnd* frame) {
    return frame ? dynamic_cast<CPictureView*>(frame->GetActiveView()) : nullptr;
}

void EnableRescaleMode(CFrameWnd* frame, bool enable) {
    if (CMenu* view = ViewMenu(frame)) {
        view->EnableMenuItem(kRescaleModePosition,
                             MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
    }
}

}  // namespace

CKorvelDoc::CKorvelDoc() = default;

CKorvelDoc::~CKorvelDoc() {
    // Normally closed before; the windows may be gone, so only the open, the animation, the
    // worker and the picture.
    m_pOpening.reset();
    // The order follows who uses what: a tick uses the worker, the worker reads the display form,
    // and so the form and the picture go last.
    StopAnimation();
    StopDisplayThread();
    m_displayForm.reset();
    ReleaseLoadedPicture(m_pPicture);
}

void CKorvelDoc::SetMessageText(const std::string& text) {
    if (CStatusBar* bar = m_pMainFrame ? m_pMainFrame->GetMessageBar() : nullptr) {
        bar->SetPaneText(0, text, TRUE);
    }
}

void CKorvelDoc::OpenPicture(const std::string& path, std::function<void(int)> opened,
                             unsigned page) {
    // Only one open is under way at a time; a new one replaces it.
    CancelOpen();
    // The picture decoded ahead opens at once, its messages and refusals as any open's.
    if (std::optional<LoadResult> ahead = m_ahead.TakeFinished(path)) {
        // On this path opened runs before OpenPicture returns, while a background load calls it
        // later. Callers must cope with both.
        FinishOpen(path, std::move(*ahead), opened);
        return;
    }
    // The callbacks hold copies of path and opened, because they run after this call has returned
    // and its references may be gone.
    m_pOpening = std::make_unique<BackgroundLoad>(
        path, 0,
        [this, path, opened](LoadResult loaded) { FinishOpen(path, std::move(loaded), opened); },
        kOpeningNoticeDelay, [this, path] { ShowOpening(path); }, page);
}

void CKorvelDoc::CancelOpen() {
    if (m_pOpening) {
        m_pOpening.reset();
        EndOpening();
    }
}

// Runs only for an open that outlasts the notice delay. The wait cursor it creates also tells
// EndOpening that there is a notice to take back.
void CKorvelDoc::ShowOpening(const std::string& path) {
    m_pWaitCursor = std::make_unique<CWaitCursor>();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is shown.
    SetMessageText("Opening " + path.substr(path.rfind('/') + 1) + "\u2026");
}

void CKorvelDoc::EndOpening() {
    if (m_pWaitCursor) {
        m_pWaitCursor.reset();
        // Ready has to be set first, since the next call puts the path only in place of that text;
        // without a picture Ready stays.
        SetMessageText(kReady);
        ShowPathInsteadOfReady();
    }
}

void CKorvelDoc::FinishOpen(const std::string& path, LoadResult loaded,
                            const std::function<void(int)>& opened) {
    m_pOpening.reset();
    EndOpening();
    const int shown = ShowOpenedPicture(path, std::move(loaded));
    // Receives 1 when the picture is on show and 0 when it failed or was refused. OpenBeside and
    // OnOpenRecentFile act on the 0.
    if (opened) {
        opened(shown);
    }
}

// Takes over a loaded picture and starts its worker, or returns 0. A failed load returns at once;
// a refusal also clears the picture and form that the callback stored.
int CKorvelDoc::ShowOpenedPicture(const std::string& path, LoadResult loaded) {
    CPictureView* view = nullptr;
    const OpenOutcome outcome = ConcludeOpen(
        std::move(loaded), [&](LoadedPictureHandle picture, std::optional<DisplayForm> display) {
            view = PictureViewOf(m_pMainFrame);
            // The old picture is closed before its pointer is overwritten; otherwise its bitmap
            // would leak and its worker would go on drawing from a form that is replaced below.
            if (m_pPicture) {
                ClosePicture();
            }
            // From here the raw pointer owns the bitmap, and ReleaseLoadedPicture has to free it.
            m_pPicture = picture.release();
            m_displayForm = std::move(display);
        });
    if (outcome == OpenOutcome::kNotLoaded) {
        return 0;
    }
    if (outcome == OpenOutcome::kRefused) {
        UnloadPicture();
        return 0;
    }
    // Set before the calls below, because the recent list, ShownPath, the animation player and the
    // decode ahead all read it.
    m_strPath = path;
    m_pDisplayThread = new CDisplayThread(
        m_displayForm->Colour(), view->CanvasDC(), view->RegionDC(), m_pMainFrame->GetSafeHwnd(),
        m_pMainFrame->GetActiveView()->GetSafeHwnd(), m_displayForm->Alpha());
    // A thread that cannot start loses the render posted to it: nothing is drawn, and the
    // picture can still be closed, saved or replaced.
    m_pDisplayThread->CreateThread(0, 0, nullptr);
    // The 1 is the value of kAreaLinear, the mode a new picture starts in.
    PostThreadMessage(m_pDisplayThread->m_nThreadID, WM_DISPLAY_RENDER, 0, 1);
    AfxGetApp()->AddToRecentFileList(m_strPath);
    m_bRecentFile = FALSE;
    EnableRescaleMode(m_pMainFrame, true);
    SetMessageText(ShownPath());
    StartAnimation();
    DecodeNextAhead();
    return 1;
}

// The worker is shut down before it is deleted, and the pointer is cleared so that a second call
// does nothing and OnAnimationTick can see that it is gone.
void CKorvelDoc::StopDisplayThread() {
    if (m_pDisplayThread) {
        m_pDisplayThread->Shutdown();
        delete m_pDisplayThread;
        m_pDisplayThread = nullptr;
    }
}

void CKorvelDoc::ShowNoPicture() {
    EnableRescaleMode(m_pMainFrame, false);
    // Position 0 is the item of kFirstRescaleMode, so the menu already matches the mode in which
    // the next picture opens.
    CheckRescaleModeItem(m_pMainFrame, 0);
    UpdateAllViews(nullptr, 0);
}

void CKorvelDoc::StartAnimation() {
    const PicturePages pages = PagesOf(m_pPicture);
    // Plays only a picture of several pages that has a frame time and was opened at its first
    // page; a later page reached by stepping stays still.
    if (pages.count <= 1 || pages.frameMilliseconds == 0 || pages.page != 0) {
        return;
    }
    m_animationLoops = pages.loops;
    m_loopsPlayed = 0;
    m_player = std::make_unique<AnimationPlayer>(m_strPath, 0);
    m_animationTimer = std::make_unique<QTimer>();
    // Each tick sets the timer again with the delay of the frame it has just shown. A tick that
    // does not set it ends the play.
    m_animationTimer->setSingleShot(true);
    QObject::connect(m_animationTimer.get(), &QTimer::timeout, [this] { OnAnimationTick(); });
    m_animationTimer->start(static_cast<int>(FrameDelay(pages.frameMilliseconds)));
}

// Does nothing when no animation is playing, so it can be called for every picture.
void CKorvelDoc::StopAnimation() {
    m_animationTimer.reset();
    m_player.reset();
}

void CKorvelDoc::OnAnimationTick() {
    if (!m_pPicture || !m_pDisplayThread || !m_animationTimer) {
        return;
    }
    const DisplayState state = m_pDisplayThread->State();
    // Frames change only while the picture is shown at the fit. Otherwise the player is not asked
    // for a frame and the tick merely looks again after 200 ms.
    if (!state.hasFrame || state.zoomDivisor != state.fitDivisor) {
        m_animationTimer->start(static_cast<int>(kZoomedCheckMilliseconds));
        return;
    }
    std::optional<LoadResult> frame = m_player->TakeNext();
    if (!frame) {
        m_animationTimer->start(static_cast<int>(kLateFrameCheckMilliseconds));
        return;
    }
    // The display form is tested first, so the size is read only from a frame that loaded. A frame
    // of another size ends the play as well.
    if (!frame->display ||
        FreeImage_GetWidth(frame->picture.get()) != FreeImage_GetWidth(m_pPicture) ||
        FreeImage_GetHeight(frame->picture.get()) != FreeImage_GetHeight(m_pPicture)) {
        // A frame that does not load ends the play, with its reasons.
        FreeImage_SetOutputMessage(ShowFreeImageMessage);
        frame->Report();
        StopAnimation();
        return;
    }
    const PicturePages pages = PagesOf(frame->picture.get());
    // Page 0 coming round again counts as one loop, and a loop count of 0 never stops the play.
    // With a count of 2, the first return makes m_loopsPlayed 1 and play goes on; the second makes
    // it 2 and stops before that frame is shown, so the one before stays on screen.
    if (pages.page == 0 && m_animationLoops != 0 && ++m_loopsPlayed >= m_animationLoops) {
        StopAnimation();
        return;
    }
    // The worker must have the new form before the next lines drop the old form and its picture.
    m_pDisplayThread->ReplaceSource(frame->display->Colour(), frame->display->Alpha());
    m_displayForm = std::move(frame->display);
    ReleaseLoadedPicture(m_pPicture);
    m_pPicture = frame->picture.release();
    // At the zoom and in the mode the worker has when it comes to this: a wheel step or a mode
    // still in its queue, posted after the state above was read, is not undone.
    PostThreadMessage(m_pDisplayThread->m_nThreadID, WM_DISPLAY_RENDER, 1, 0);
    SetMessageText(ShownPath());
    m_animationTimer->start(static_cast<int>(FrameDelay(pages.frameMilliseconds)));
}

// Serves a refused open, which returns before a worker or an animation is started for the picture,
// so there is none to stop here.
void CKorvelDoc::UnloadPicture() {
    m_displayForm.reset();
    ReleaseLoadedPicture(m_pPicture);
    m_pPicture = nullptr;
    if (CPictureView* view = PictureViewOf(m_pMainFrame)) {
        view->ResetScrollSizes();
    }
    ShowNoPicture();
}

void CKorvelDoc::ClosePicture() {
    if (!m_pPicture) {
        return;
    }
    // The animation stops first because its tick uses the worker, and the worker before the form
    // it draws from.
    StopAnimation();
    StopDisplayThread();
    m_displayForm.reset();
    ReleaseLoadedPicture(m_pPicture);
    m_pPicture = nullptr;
    // Set by OnOpenRecentFile. The view then keeps its scroll sizes for this one close, and the
    // flag is used up.
    if (m_bRecentFile) {
        m_bRecentFile = FALSE;
    } else if (CPictureView* view = PictureViewOf(m_pMainFrame)) {
        view->ResetScrollSizes();
    }
    ShowNoPicture();
}

bool CKorvelDoc::ShowsPicture() const {
    // Both are needed: m_pPicture is set a little before the worker exists.
    return m_pPicture && m_pDisplayThread;
}

std::optional<ShownPictureSize> CKorvelDoc::PictureSize() const {
    if (!m_pPicture) {
        return std::nullopt;
    }
    return ShownPictureSize{FreeImage_GetWidth(m_pPicture), FreeImage_GetHeight(m_pPicture),
                            FreeImage_GetBPP(m_pPicture)};
}

// Writes the form that MakeSavedForm returns, or the picture itself when it returns none. The
// result is TRUE only when SafeWriteFile reports no error, and failures have been shown to the
// user by then. A picture must be open.
BOOL CKorvelDoc::SavePictureAsBmp(const std::string& path) {
    FreeImage_SetOutputMessage(ShowFreeImageMessage);
    std::vector<std::string> messages;
    int error = 0;
    const BitmapHandle savedForm(MakeSavedForm(m_pPicture));
    {
        // The save's own messages wait until the file is in place or gone: a modal box would
        // otherwise run the event loop with the new file half written.
        FreeImageMessageCapture capture;
        FIBITMAP* saved = savedForm ? savedForm.get() : m_pPicture;
        error = SafeWriteFile(path, [saved](std::FILE* stream) { return WriteBmp(saved, stream); });
        // Copied out while the capture still exists, to be shown after it has ended.
        messages = capture.Messages();
    }
    if (savedForm) {
        // The note about the saved form is added only once the file has been written.
        if (error == 0) {
            messages.push_back(SavedFormNote(m_pPicture));
        }
    }
    for (const std::string& message : messages) {
        AfxMessageBox(message, MB_OK);
    }
    // Used only when the failure left no message of its own.
    if (error != 0 && messages.empty()) {
        AfxMessageBox("The file can not be saved", MB_OK);
    }
    return error == 0;
}

void CKorvelDoc::ShowPathInsteadOfReady() {
    CStatusBar* bar = m_pMainFrame ? m_pMainFrame->GetMessageBar() : nullptr;
    if (m_pPicture && bar && bar->GetPaneText(0) == kReady) {
        bar->SetPaneText(0, ShownPath(), TRUE);
    }
}

std::string CKorvelDoc::ShownPath() const {
    const PicturePages pages = PagesOf(m_pPicture);
    if (pages.count <= 1) {
        return m_strPath;
    }
    // Pages count from 0 but are shown from 1: page 0 of 3 reads "(page 1 of 3)".
    return m_strPath + "  (page " + std::to_string(pages.page + 1) + " of " +
           std::to_string(pages.count) + ")";
}

void CKorvelDoc::OnStepPage(int step) {
    const PicturePages pages = PagesOf(m_pPicture);
    // Signed, so that a step back from page 0 gives -1 and is refused instead of wrapping to a
    // huge page number.
    const long next = static_cast<long>(pages.page) + step;
    if (m_pPicture && next >= 0 && next < static_cast<long>(pages.count)) {
        // A copy, because OpenPicture takes a reference and a completed open assigns m_strPath.
        const std::string path = m_strPath;
        OpenPicture(path, {}, static_cast<unsigned>(next));
    }
}

void CKorvelDoc::OnFileOpen() {
    ShowPathInsteadOfReady();
    CFileDialog dialog(TRUE, nullptr, nullptr, 0, OpenPictureFilter().c_str());
    if (dialog.DoModal() == IDOK) {
        const std::string path = dialog.GetPathName();
        OpenPicture(path);
    }
}

void CKorvelDoc::OnFileSaveAs() {
    if (!m_pPicture) {
        return;
    }
    CFileDialog dialog(FALSE, "bmp", nullptr, OFN_OVERWRITEPROMPT, "Bmp files|*.bmp||");
    if (dialog.DoModal() == IDOK) {
        // The result can be dropped, since the save shows its own errors.
        SavePictureAsBmp(dialog.GetPathName());
    }
}

void CKorvelDoc::OnOpenRecentFile(UINT id) {
    CWinApp* app = AfxGetApp();
    CRecentFileList* list = app ? app->m_pRecentFileList.get() : nullptr;
    const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
    std::string path;
    if (list && index < list->GetSize()) {
        path = (*list)[index];
    }
    m_bRecentFile = TRUE;
    // The entry leaves the list only if it is still the one that failed.
    OpenPicture(path, [index, path](int shown) {
        // Looked up again because the open may finish much later, when the list may have changed
        // or gone.
        CWinApp* app = AfxGetApp();
        CRecentFileList* list = app ? app->m_pRecentFileList.get() : nullptr;
        if (!shown && list && index < list->GetSize() && (*list)[index] == path) {
            list->Remove(index);
            list->WriteList();
        }
    });
}

void CKorvelDoc::OnFitImage() {
    if (m_pPicture) {
        PostThreadMessage(m_pDisplayThread->m_nThreadID, WM_DISPLAY_ZOOM, 0, 1);
    }
}

void CKorvelDoc::OnRescaleMode(RescaleMode mode) {
    // The mark moves at once, while the worker draws when it reaches the message. The menu
    // position is one less than the mode's value: kNearest checks item 2 and posts 3.
    CheckRescaleModeItem(m_pMainFrame, MenuPosition(mode));
    PostThreadMessage(m_pDisplayThread ? m_pDisplayThread->m_nThreadID : 0, WM_DISPLAY_RENDER, 1,
                      static_cast<LPARAM>(mode));
}

void CKorvelDoc::OnUpdatePictureCommand(CCmdUI* update) {
    update->Enable(m_pPicture != nullptr);
}

// Offers the id to the document's own commands, then the recent files, the folder commands and the
// rescale modes. FALSE means that none of them took it. Most entries pair an action with the test
// that enables their menu item.
BOOL CKorvelDoc::OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) {
    const auto whenPicture = [this](CCmdUI* ui) { OnUpdatePictureCommand(ui); };
    switch (id) {
        case ID_FILE_OPEN:
            return Handle(call, [this] { OnFileOpen(); });
        case ID_FILE_SAVE_AS:
        // Saving the document would write a file without the picture: Save saves as.
        case ID_FILE_SAVE:
            return Handle(
                call, update, [this] { OnFileSaveAs(); }, whenPicture);
        // Close also stops an open under way, as Esc does.
        case ID_FILE_CLOSE:
            return Handle(
                call, update,
                [this] {
                    CancelOpen();
                    ClosePicture();
                    m_stepFrom.clear();
                },
                [this](CCmdUI* ui) { ui->Enable(m_pPicture != nullptr || IsOpening()); });
        case ID_CANCEL_OPEN:
            return Handle(
                call, update, [this] { CancelOpen(); },
                [this](CCmdUI* ui) { ui->Enable(IsOpening()); });
        case ID_VIEW_FIT_IMAGE:
            return Handle(
                call, update, [this] { OnFitImage(); }, whenPicture);
        case ID_NEXT_PAGE:
            return Handle(
                call, update, [this] { OnStepPage(1); }, whenPicture);
        case ID_PREVIOUS_PAGE:
            return Handle(
                call, update, [this] { OnStepPage(-1); }, whenPicture);
        default:
            break;
    }
    if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE4) {
        return Handle(call, [this, id] { OnOpenRecentFile(id); });
    }
    if (OnFolderCommand(id, call, update)) {
        return TRUE;
    }
    if (const RescaleModeEntry* entry = FindRescaleModeByCommand(id)) {
        return Handle(
            call, update, [this, mode = entry->mode] { OnRescaleMode(mode); }, whenPicture);
    }
    return FALSE;
}

void CKorvelDoc::OnCloseDocument() {
    // The open is cancelled first, so that it cannot finish and put a new picture into a closing
    // document.
    CancelOpen();
    ClosePicture();
    CDocument::OnCloseDocument();
}
