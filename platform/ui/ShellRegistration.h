// The program's place in the desktop: a desktop entry in the user's applications folder
// (XDG data home) and its icon beside the user's other icons. Default applications are
// never touched: the entry only says which pictures the program can open.
#pragma once

#include <string>

class CSingleDocTemplate;

// Writes the entry "<name>.desktop" from the resources' template and the icon of the document
// template's resource id; leaves files that already say the same alone.
void WriteDesktopEntry(const CSingleDocTemplate& docTemplate, const std::string& name);
