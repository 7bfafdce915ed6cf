// The viewer's application object: start-up, the idle status and the About box.
#pragma once

#include "platform/ui/WinApp.h"

class CKorvelApp : public CWinApp {
  public:
    CKorvelApp();

    BOOL InitInstance() override;
    BOOL OnIdle(LONG count) override;
    BOOL OnCmdMsg(UINT id, CommandCall call, CCmdUI* update) override;

  private:
    void OnAppAbout();
};
