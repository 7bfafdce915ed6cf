// The program's place in the desktop: a desktop entry in the user's applications folder
// (XDG data home) and its icon beside the user's other icons. Default applications are
// never touched: the entry only says which pictures the program can open.
#pragma once

#include <string>

class CSingleDocTemplate;

// Writes the entry "<entryName>.desktop" from the resources' template, named shownName where
// that is not empty, and the icon of the document template's resource id as
// "<entryName>.png"; leaves files that already say the same alone.
void WriteDesktopEntry(const CSingleDocTemplate& docTemplate, const std::string& entryName,
                       const std::string& shownName);
