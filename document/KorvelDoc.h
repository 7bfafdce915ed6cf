// The viewer's one document: the open picture, its path and the display worker that draws
// it, and the file and view commands.
#pragma once

#include "document/FolderList.h"
#include "loading/AnimationPlayer.h"
#include "loading/BackgroundLoad.h"
#include "loading/DisplayForm.h"
#include "loading/PictureAhead.h"
#include "platform/ui/Document.h"
#include "platform/ui/WaitCursor.h"

#include <FreeImage.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCmdUI;
class CDisplayThread;
class CFrameWnd;
class QTimer;
enum class RescaleMode : int;

// What the status bar says of the picture shown.
struct ShownPictureSize {
    unsigned width = 0;
    unsigned height = 0;
    unsigned bpp = 0;
};

class CKorvelDoc : public CDocument {
  public:
    CKorvelDoc();
    ~CKorvelDoc() override;

    // Opens the picture beside the window: the decoder is awaited on a thread of its own, and
    // the open goes on here, reporting any failure in message boxes, once it has ended. Then
    // `opened` gets 1 when the picture is being shown, 0 otherwise. An open that is still
    // running is cancelled first. A file of pages opens at the given page.
    void OpenPicture(const std::string& path, std::function<void(int shown)> opened = {},
                     unsigned page = kOpeningPage);
    // Stops the open that is running, if any: its decoder is killed, nothing is reported and
    // everything stays as a failed open leaves it.
    void CancelOpen();
    bool IsOpening() const { return m_pOpening != nullptr; }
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
    // Whether the view has a worker drawing the open picture.
    bool ShowsPicture() const;
    std::optional<ShownPictureSize> PictureSize() const;
    // The pictures that the next and the previous step go through, in this order, instead of
    // the folder's: the pictures the command line named.
    void SetFolderList(const std::vector<std::string>& pictures) { m_folder.Name(pictures); }
    // The picture beside this one that is being decoded ahead.
    const CPictureAhead& PictureAhead() const { return m_ahead; }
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
    // FolderCommands.cpp: the pictures beside this one, the clipboard, the trash.
    BOOL OnFolderCommand(UINT id, CommandCall call, CCmdUI* update);
    void DecodeNextAhead();
    void OpenBeside(int step);
    void OnEditCopy();
    void OnMoveToTrash();

    void FinishOpen(const std::string& path, LoadResult loaded,
                    const std::function<void(int)>& opened);
    int ShowOpenedPicture(const std::string& path, LoadResult loaded);
    void ShowOpening(const std::string& path);
    void EndOpening();
    void OnFileSaveAs();
    void OnOpenRecentFile(UINT id);
    void OnFitImage();
    void OnRescaleMode(RescaleMode mode);
    void OnUpdatePictureCommand(CCmdUI* update);
    void StopDisplayThread();
    void ShowNoPicture();
    void SetMessageText(const std::string& text);
    // The path, and for a file of pages which page is shown of how many.
    std::string ShownPath() const;
    // Opens the page beside the window, as any open.
    void OnStepPage(int step);
    // An animated GIF plays while the view is at the fit: each frame is the next page, made
    // ahead by the player, and replaces the picture, its form and the worker's source when its
    // time comes.
    void StartAnimation();
    void StopAnimation();
    void OnAnimationTick();

    std::unique_ptr<BackgroundLoad> m_pOpening;
    std::unique_ptr<CWaitCursor> m_pWaitCursor;
    std::unique_ptr<QTimer> m_animationTimer;
    std::unique_ptr<AnimationPlayer> m_player;
    unsigned m_animationLoops = 0;
    unsigned m_loopsPlayed = 0;
    CFolderList m_folder;
    CPictureAhead m_ahead;
    // A picture beside this one that could not be opened: the next step starts from it, so a
    // broken file is stepped over rather than tried again.
    std::string m_stepFrom;
};
