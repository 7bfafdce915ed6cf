// What the command line asks the program to do at start-up.
#pragma once

#include <string>
#include <vector>

class CCommandLineInfo {
  public:
    enum { FileNew, FileOpen } m_nShellCommand = FileNew;
    std::string m_strFileName;                  // the first file named
    std::vector<std::string> m_otherFileNames;  // the files named after it, in order
};

// Reads the arguments after the program's name, once Qt has taken its own options: an argument
// that starts with '-' is an option and is passed over, except after "--", which makes every
// argument after it a file. A file URI is a file. Files are absolute paths.
void ParseCommandLineArguments(const std::vector<std::string>& arguments, CCommandLineInfo& info);
