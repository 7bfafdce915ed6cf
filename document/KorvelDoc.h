// The viewer's one document: the open picture, its path and the display worker that draws
// it, and the file and view commands.
#pragma once

#include "loading/PictureAhead.h"
#include "platform/ui/Document.h"

#include <FreeImage.h>

#include <string>

class CCmdUI;
class CDisplayThread;
class CFrameWnd;

class CKorvelDoc : public CDocument {
  public:
    CKorvelDoc() = default;
    ~CKorvelDoc() override;

    // 1 when the picture is being shown; failures have been reported in a message box.
    int OpenPicture(const std::string& path);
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
    // The picture beside this one that is being decoded ahead.
    const CPictureAhead& PictureAhead() const { return m_ahead; }
    // The program is ending: the worker stops before the view and its DCs go.
    void OnCloseDocument() override;

    CFrameWnd* m_pMainFrame = nullptr;
    FIBITMAP* m_pPicture = nullptr;
    std::string m_strPath;
    BOOL m_bRecentFile = FALSE;
    CDisplayThread* m_pDisplayThread = nullptr;

  private:
    // FolderCommands.cpp: the pictures beside this one, the clipboard, the trash.
    BOOL OnFolderCommand(UINT id, CommandCall call, CCmdUI* update);
    FIBITMAP* LoadOrTakeAhead(const std::string& path);
    void DecodeNextAhead();
    bool OpenBeside(int step);
    void OnEditCopy();
    void OnMoveToTrash();

    void OnFileSaveAs();
    void OnOpenRecentFile(UINT id);
    void OnFitImage();
    void OnRescaleMode(int position);
    void OnUpdatePictureCommand(CCmdUI* update);
    void StopDisplayThread();
    void ShowNoPicture();
    void SetMessageText(const std::string& text);

    CPictureAhead m_ahead;
    // A picture beside this one that could not be opened: the next step starts from it, so a
    // broken file is stepped over rather than tried again.
    std::string m_stepFrom;
};
