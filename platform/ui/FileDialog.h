// The file dialogs for opening and saving, with filters in the framework's notation:
// "text|patterns|text|patterns||", patterns separated by ";".
#pragma once

#include "platform/ui/DialogResponder.h"

#include <string>
#include <vector>

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;

class CFileDialog {
  public:
    CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr,
                const char* fileName = nullptr, DWORD flags = 0, const char* filter = nullptr);

    // IDOK with a path, or IDCANCEL. In a save dialog a name without an extension gets the
    // default one, and with OFN_OVERWRITEPROMPT an existing file is replaced only when the
    // user says so; otherwise the dialog asks again.
    int DoModal();
    std::string GetPathName() const { return m_path; }

    static std::vector<FileFilter> ParseFilter(const std::string& filter);

  private:
    bool m_open;
    std::string m_defaultExtension;
    DWORD m_flags;
    std::vector<FileFilter> m_filters;
    std::string m_path;
};
