// The viewer's one document: the open picture, its path and the display worker that draws
// it, and the file and view commands.
#pragma once

#include "loading/DisplayForm.h"
#include "platform/ui/Document.h"

#include <FreeImage.h>

#include <memory>
#include <optional>
#include <string>

class CCmdUI;
class CDisplayThread;
class CFrameWnd;
class QTimer;

class CKorvelDoc : public CDocument {
  public:
    CKorvelDoc();
    ~CKorvelDoc() override;

    // 1 when the picture is being shown; failures have been reported in a message box. A file
    // of pages opens at the given page.
    int OpenPicture(const std::string& path, unsigned page = 0);
    void ClosePicture();
    // After a refusal: the picture was loaded but is not shown, and no worker exists.
    void UnloadPicture();
    // TRUE when the file was written; a failure has been reported in a message box.
    BOOL SavePictureAsBmp(const std::string& path);

    // File > Open; the view runs it on a double click into the empty view.
    void OnFileOpen();
    // The message pane shows the picture's path whenever it would read "Ready".
    void ShowPathInsteadOfReady();

    BOOL OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) override;
    // The program is ending: the worker stops before the view and its DCs go.
    void OnCloseDocument() override;

    CFrameWnd* m_pMainFrame = nullptr;
    FIBITMAP* m_pPicture = nullptr;
    // What the worker draws; the picture itself unless it needs a form of its own.
    std::optional<DisplayForm> m_displayForm;
    std::string m_strPath;
    BOOL m_bRecentFile = FALSE;
    CDisplayThread* m_pDisplayThread = nullptr;

  private:
    void OnFileSaveAs();
    void OnOpenRecentFile(UINT id);
    void OnFitImage();
    void OnRescaleMode(int position);
    void OnUpdatePictureCommand(CCmdUI* update);
    void StopDisplayThread();
    void ShowNoPicture();
    void SetMessageText(const std::string& text);
    // The path, and for a file of pages which page is shown of how many.
    std::string ShownPath() const;
    void OnStepPage(int step);
    // An animated GIF plays while the view is at the fit: each frame is the next page, decoded
    // when its turn comes, and replaces the picture, its form and the worker's source.
    void StartAnimation();
    void StopAnimation();
    void OnAnimationTick();

    std::unique_ptr<QTimer> m_animationTimer;
    unsigned m_animationLoops = 0;
    unsigned m_loopsPlayed = 0;
};
