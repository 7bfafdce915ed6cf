// The viewer's application object: start-up, the idle status and the About box.
#pragma once

#include "platform/ui/CommandLineInfo.h"
#include "platform/ui/WinApp.h"

#include <string>
#include <vector>

class CKorvelApp : public CWinApp {
  public:
    CKorvelApp();

    BOOL InitInstance() override;
    BOOL OnIdle(LONG count) override;
    BOOL OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) override;

    // Opens the first picture the command line names; when it names more, they are the
    // pictures that the next and the previous step go through.
    void OpenCommandLinePictures(const CCommandLineInfo& commandLine);
    // Every picture the command line named, in its order; the first is the one opened. The
    // list that stepping to the next and the previous picture goes through.
    const std::vector<std::string>& CommandLinePictures() const { return m_commandLinePictures; }

  private:
    void OnAppAbout();

    std::vector<std::string> m_commandLinePictures;
};
