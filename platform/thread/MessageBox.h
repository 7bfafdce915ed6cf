// The one way the core shows a message to the user.
//
// On the GUI thread the box is modal. On any other thread the text is handed to the GUI
// thread and the call returns IDOK at once: the caller may hold the render lock that the
// GUI thread's paint is waiting for.
#pragma once

#include "platform/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

constexpr UINT MB_OK = 0x00000000;
constexpr int IDOK = 1;

int AfxMessageBox(const std::string& text, UINT type = MB_OK);

// Who shows the boxes: the Qt shell, a test's recorder; without one, standard error.
// The presenter runs on the GUI thread, or on the asking thread while no GUI thread is set.
using MessageBoxPresenter = std::function<int(const std::string& text, UINT type)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// While one lives on a thread, the boxes that thread asks for are kept here instead of shown,
// each answered IDOK: work done ahead of the user tells nothing until the user asks for it.
// Captures nest; the innermost one of the thread takes the texts.
class CMessageBoxCapture {
  public:
    CMessageBoxCapture();
    ~CMessageBoxCapture();
    CMessageBoxCapture(const CMessageBoxCapture&) = delete;
    CMessageBoxCapture& operator=(const CMessageBoxCapture&) = delete;

    const std::vector<std::string>& Texts() const { return m_texts; }

  private:
    friend int AfxMessageBox(const std::string& text, UINT type);
    CMessageBoxCapture* m_outer;
    std::vector<std::string> m_texts;
};
