// The program's resource script, as data: menus, accelerators, toolbars, icons, strings and
// dialog templates looked up by id. The program hands its script to the framework once at
// start-up (AfxSetResources); windows load what they need from it by id.
#pragma once

#include "platform/WinTypes.h"

#include <map>
#include <string>
#include <vector>

struct MenuItemResource {
    std::string text;  // empty for a separator
    UINT id = 0;       // 0 for a separator or a popup
    std::vector<MenuItemResource> popup;
    bool grayed = false;
};

struct MenuResource {
    std::vector<MenuItemResource> popups;  // the menu bar
};

struct AcceleratorResource {
    std::string keys;  // QKeySequence's portable text, e.g. "Ctrl+O"
    UINT command = 0;
};

struct ToolBarResource {
    int buttonWidth = 16;
    int buttonHeight = 15;
    std::vector<UINT> buttons;           // ID_SEPARATOR between groups
    const char* const* image = nullptr;  // XPM: the button images side by side
};

enum class DialogControlKind { Icon, Text, DefaultButton, GroupBox };

struct DialogControlResource {
    DialogControlKind kind;
    std::string text;                         // for an icon: unused
    int id = 0;                               // for an icon: the icon resource
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
};

struct DialogResource {
    std::string caption;
    std::string fontName;
    int fontPoints = 8;
    int width = 0, height = 0;  // dialog units
    std::vector<DialogControlResource> controls;
};

struct ResourceSet {
    std::map<UINT, MenuResource> menus;
    std::map<UINT, std::vector<AcceleratorResource>> accelerators;
    std::map<UINT, ToolBarResource> toolBars;
    std::map<UINT, const char* const*> icons;  // XPM
    std::map<UINT, std::string> strings;
    std::map<UINT, DialogResource> dialogs;
    // The program's desktop entry, with @EXEC@, @ICON@ and @TYPENAME@ to fill in.
    std::string desktopEntry;
};

void AfxSetResources(const ResourceSet* resources);
const ResourceSet& AfxGetResources();

// Empty when the string table has no entry for the id.
std::string AfxLoadString(UINT id);
// The part of a command's string before "\n" (the prompt) or after it (the tool tip).
std::string AfxCommandPrompt(UINT id);
std::string AfxCommandToolTip(UINT id);
