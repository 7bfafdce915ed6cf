// Help > About: the program's name and the library it stands on.
#pragma once

#include "platform/ui/Dialog.h"

class CAboutDlg : public CDialog {
  public:
    CAboutDlg();
};
