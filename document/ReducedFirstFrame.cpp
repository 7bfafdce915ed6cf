// The reduced picture that an open shows first: a JPEG larger than the view is decoded a second
// time, reduced (loading/ReducedDecode.h), beside the exact decode, and what comes first of the
// two is shown. The worker lays the reduced picture out at the size it stands for, so the exact
// frame that follows lands in the same place at the same zoom and only sharpens it.
#include "display/DisplayMessages.h"
#include "display/DisplayThread.h"
#include "document/KorvelDoc.h"
#include "document/PictureView.h"
#include "loading/OpenPolicy.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ScrollView.h"

#include <chrono>

namespace {

// The reduced decode says nothing: its exact twin reports whatever there is to report.
constexpr std::chrono::milliseconds kNeverSlow = std::chrono::milliseconds::max();

}  // namespace

// Only into an empty view: a reduced picture over the one still open would take its place
// before the open is known to succeed.
void CKorvelDoc::StartReducedOpen(const std::string& path, ReducedView reduced) {
    m_pReducedOpening.reset();
    if (reduced.Empty() || m_pPicture || m_reducedShown) {
        return;
    }
    m_pReducedOpening = std::make_unique<BackgroundLoad>(
        path, 0, [this, path](LoadResult loaded) { ShowReducedPicture(path, std::move(loaded)); },
        kNeverSlow, nullptr, kOpeningPage, reduced);
}

void CKorvelDoc::ShowReducedPicture(const std::string& path, LoadResult reduced) {
    m_pReducedOpening.reset();
    CPictureView* view =
        m_pMainFrame ? dynamic_cast<CPictureView*>(m_pMainFrame->GetActiveView()) : nullptr;
    if (!m_pOpening || m_pPicture || !view || !reduced.picture || !reduced.display ||
        reduced.fullWidth == 0 || reduced.fullHeight == 0) {
        return;
    }
    m_reducedShown = std::move(reduced);
    m_pDisplayThread = new CDisplayThread(m_reducedShown->display->Colour(), view->CanvasDC(),
                                          view->RegionDC(), m_pMainFrame->GetSafeHwnd(),
                                          m_pMainFrame->GetActiveView()->GetSafeHwnd(),
                                          m_reducedShown->display->Alpha());
    m_pDisplayThread->StandFor(m_reducedShown->fullWidth, m_reducedShown->fullHeight);
    m_pDisplayThread->CreateThread(0, 0, nullptr);
    PostThreadMessage(m_pDisplayThread->m_nThreadID, WM_DISPLAY_RENDER, 0, 1);
    m_strPath = path;
    SetMessageText(path);
}

bool CKorvelDoc::ReplaceReducedPicture() {
    m_pReducedOpening.reset();
    if (!m_reducedShown) {
        return false;
    }
    FIBITMAP* colour = m_displayForm->Colour();
    if (!m_pDisplayThread || FreeImage_GetWidth(colour) != m_reducedShown->fullWidth ||
        FreeImage_GetHeight(colour) != m_reducedShown->fullHeight) {
        DropReducedPicture();
        return false;
    }
    m_pDisplayThread->ReplaceSource(colour, m_displayForm->Alpha());
    m_reducedShown.reset();
    // At the zoom and in the mode the worker has by now: a wheel step taken on the reduced
    // picture stays.
    PostThreadMessage(m_pDisplayThread->m_nThreadID, WM_DISPLAY_RENDER, 1, 0);
    return true;
}

void CKorvelDoc::DropReducedPicture() {
    m_pReducedOpening.reset();
    if (!m_reducedShown) {
        return;
    }
    StopDisplayThread();
    m_reducedShown.reset();
    if (auto* view =
            m_pMainFrame ? dynamic_cast<CPictureView*>(m_pMainFrame->GetActiveView()) : nullptr) {
        view->ResetScrollSizes();
    }
    ShowNoPicture();
}

bool CKorvelDoc::ShowsPicture() const {
    return (m_pPicture || m_reducedShown) && m_pDisplayThread;
}

std::optional<ShownPictureSize> CKorvelDoc::PictureSize() const {
    if (m_pPicture) {
        return ShownPictureSize{FreeImage_GetWidth(m_pPicture), FreeImage_GetHeight(m_pPicture),
                                FreeImage_GetBPP(m_pPicture)};
    }
    if (m_reducedShown) {
        return ShownPictureSize{m_reducedShown->fullWidth, m_reducedShown->fullHeight,
                                FreeImage_GetBPP(m_reducedShown->picture.get())};
    }
    return std::nullopt;
}
