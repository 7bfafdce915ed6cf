// What the command line asks the program to do at start-up.
#pragma once

#include <string>

class CCommandLineInfo {
  public:
    enum { FileNew, FileOpen } m_nShellCommand = FileNew;
    std::string m_strFileName;  // the first argument that is not an option
};
