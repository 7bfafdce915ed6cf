// The one way the core shows a message to the user.
//
// On the GUI thread the box is modal. On any other thread the text is handed to the GUI
// thread and the call returns IDOK at once: the caller may hold the render lock that the
// GUI thread's paint is waiting for.
#pragma once

#include "platform/WinTypes.h"

#include <functional>
#include <string>

constexpr UINT MB_OK = 0x00000000;
constexpr int IDOK = 1;

int AfxMessageBox(const std::string& text, UINT type = MB_OK);

// Who shows the boxes: the Qt shell, a test's recorder; without one, standard error.
// The presenter runs on the GUI thread, or on the asking thread while no GUI thread is set.
using MessageBoxPresenter = std::function<int(const std::string& text, UINT type)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);
