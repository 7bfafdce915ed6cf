/*
 * Builds the viewer's menus, keys, toolbar, icons, strings and About dialog as plain data in code.
 * Each builder returns one resource by value, and KorvelResources assembles them once into a set
 * keyed by resource id. The command ids tie the parts together: the same id stands for one command
 * in the menu, the accelerator table, the toolbar and the string table. A new command therefore
 * needs an entry in each of these where it is to appear.
 */
#include "res/Resources.h"

#include "display/RescaleModes.h"
#include "res/DesktopEntry.h"
#include "res/resource.h"

#include "res/Icon128.xpm"
#include "res/Icon129.xpm"
#include "res/Toolbar128.xpm"

namespace {

// In the text, & marks the mnemonic letter and a tab sets off the shortcut shown beside it. That
// shortcut is only a label here; the key itself is bound in MainAccelerators, so the two have to
// be changed together. The empty list marks an item without a submenu.
MenuItemResource Item(const char* text, UINT id, bool grayed = false) {
    return {text, id, {}, grayed};
}

// An entry with neither text nor children stands for the dividing line.
MenuItemResource Separator() {
    return {};
}

// A popup only opens its items and sends no command of its own, hence the id 0. The list is taken
// by value and moved, so nested popups are not copied again here.
MenuItemResource Popup(const char* text, std::vector<MenuItemResource> items) {
    return {text, 0, std::move(items), false};
}

// The items follow the order of the mode table, so a mode added there appears in the menu with its
// own command id and no change here.
MenuItemResource RescaleModePopup() {
    std::vector<MenuItemResource> items;
    for (const RescaleModeEntry& mode : RescaleModes()) {
        items.push_back(Item(mode.menuText, mode.commandId));
    }
    return Popup("&Rescale mode", std::move(items));
}

MenuResource MainMenu() {
    // The outer braces make the MenuResource, the inner ones its list of popups. The grayed Recent
    // File item carries the first id of the recent-file range, the range whose enabling
    // CWinApp::OnCmdMsg decides from the list.
    return {{
        Popup("&File",
              {
                  Item("&Open...\tCtrl+O", ID_FILE_OPEN),
                  Item("Save &As...", ID_FILE_SAVE_AS),
                  Item("Close", ID_FILE_CLOSE),
                  Separator(),
                  Item("Recent File", ID_FILE_MRU_FILE1, true),
                  Separator(),
                  Item("&Copy\tCtrl+C", ID_EDIT_COPY),
                  Item("Move to &Trash\tDel", ID_FILE_MOVE_TO_TRASH),
                  Separator(),
                  Item("E&xit", ID_APP_EXIT),
              }),
        Popup("&View",
              {
                  Item("&Toolbar", ID_VIEW_TOOLBAR),
                  Item("&Status Bar", ID_VIEW_STATUS_BAR),
                  Separator(),
                  Item("&Fit image", ID_VIEW_FIT_IMAGE),
                  Separator(),
                  RescaleModePopup(),
                  Separator(),
                  Item("Zoom &In\t+", ID_VIEW_ZOOM_IN),
                  Item("Zoom O&ut\t-", ID_VIEW_ZOOM_OUT),
                  Item("A&ctual Size\t1", ID_VIEW_ACTUAL_SIZE),
                  Item("F&ull Screen\tF11", ID_VIEW_FULL_SCREEN),
                  Separator(),
                  Item("&Next Picture\tSpace", ID_GO_NEXT),
                  Item("&Previous Picture\tBackspace", ID_GO_PREVIOUS),
              }),
        Popup("&Help", {Item("&About...", ID_APP_ABOUT)}),
    }};
}

// Several keys may lead to one command: + and = both zoom in, because on many keyboards + is the
// shifted =. Modifiers keep neighbours apart: Del moves the picture to the trash while Shift+Del
// cuts, and Backspace goes back a picture while Alt+Backspace undoes. Some commands, such as
// ID_FILE_NEW and the scrolling ones, have a key here but no item in MainMenu.
std::vector<AcceleratorResource> MainAccelerators() {
    return {
        {"Ctrl+N", ID_FILE_NEW},
        {"Ctrl+O", ID_FILE_OPEN},
        {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+Z", ID_EDIT_UNDO},
        {"Ctrl+X", ID_EDIT_CUT},
        {"Ctrl+C", ID_EDIT_COPY},
        {"Ctrl+V", ID_EDIT_PASTE},
        {"Alt+Backspace", ID_EDIT_UNDO},
        {"Shift+Del", ID_EDIT_CUT},
        {"Ctrl+Ins", ID_EDIT_COPY},
        {"Shift+Ins", ID_EDIT_PASTE},
        {"F6", ID_NEXT_PANE},
        {"Shift+F6", ID_PREV_PANE},
        {"+", ID_VIEW_ZOOM_IN},
        {"=", ID_VIEW_ZOOM_IN},
        {"-", ID_VIEW_ZOOM_OUT},
        {"0", ID_VIEW_FIT_IMAGE},
        {"1", ID_VIEW_ACTUAL_SIZE},
        {"F11", ID_VIEW_FULL_SCREEN},
        {"Esc", ID_CANCEL_OPEN},
        {"Space", ID_GO_NEXT},
        {"Backspace", ID_GO_PREVIOUS},
        {"Right", ID_GO_RIGHT},
        {"Left", ID_GO_LEFT},
        {"Up", ID_SCROLL_UP},
        {"Down", ID_SCROLL_DOWN},
        {"PgUp", ID_SCROLL_PAGE_UP},
        {"PgDown", ID_SCROLL_PAGE_DOWN},
        {"Home", ID_SCROLL_TOP},
        {"End", ID_SCROLL_BOTTOM},
        {"Del", ID_FILE_MOVE_TO_TRASH},
        {"Ctrl+PgDown", ID_NEXT_PAGE},
        {"Ctrl+PgUp", ID_PREVIOUS_PAGE},
    };
}

// Four commands in three groups, divided by two ID_SEPARATOR entries. The buttons are cut from
// toolbar128, so a command added or moved here has to agree with the order of the pictures in that
// image.
ToolBarResource MainToolBar() {
    return {16,
            15,
            {ID_FILE_OPEN, ID_FILE_SAVE_AS, ID_SEPARATOR, ID_VIEW_FIT_IMAGE, ID_SEPARATOR,
             ID_APP_ABOUT},
            toolbar128};
}

// A command's string holds the long prompt, a newline and the short tool tip: for ID_FILE_OPEN the
// tip is "Open". The IDR_MAINFRAME string has seven fields divided by newlines, the second of them
// empty; dropping that empty field would shift the file filter and all that follows it. Ids must
// not repeat, since a map built from a list keeps only one entry per key and drops the other
// without a word.
std::map<UINT, std::string> StringTable() {
    const std::string openThisDocument = "Open this document";
    std::map<UINT, std::string> strings = {
        {IDR_MAINFRAME,
         "Ombrix v5.0\n\nKorvel\nBMP files (*.bmp)\n.bmp\nKorvel.Document\nOmbrix Document"},
        {IDS_ZOOM_PANE, std::string(37, ' ')},
        {IDS_PICTURE_PANE, std::string(40, ' ')},
        {ID_FIT_IMAGE_OLD,
         "Zoom the current image into the program's window dimensions\nFit image"},
        {ID_VIEW_FIT_IMAGE,
         "Zoom the current image into the program's window dimensions\nFit image"},
        {AFX_IDS_APP_TITLE, "korvel"},
        {AFX_IDS_IDLEMESSAGE, "Ready"},
        {ID_FILE_NEW, "Create a new document\nNew"},
        {ID_FILE_OPEN, "Open an existing document\nOpen"},
        {ID_FILE_CLOSE, "Close the active document\nClose"},
        {ID_FILE_SAVE, "Save the active document\nSave"},
        {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
        {57632, "Erase the selection\nErase"},
        {57633, "Erase everything\nErase All"},
        {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
        {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
        {57636, "Find the specified text\nFind"},
        {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
        {57638, "Insert Clipboard contents and a link to its source\nPaste Link"},
        {57639, "Insert Clipboard contents with options\nPaste Special"},
        {57640, "Repeat the last action\nRepeat"},
        {57641, "Replace specific text with different text\nReplace"},
        {57642, "Select the entire document\nSelect All"},
        {ID_EDIT_UNDO, "Undo the last action\nUndo"},
        {57644, "Redo the previously undone action\nRedo"},
        {57653, "Split the active window into panes\nSplit"},
        {ID_APP_ABOUT, "Display program information and version number\nAbout"},
        {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
        {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
        {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
        {59136, "EXT"},
        {ID_INDICATOR_CAPS, "CAP"},
        {ID_INDICATOR_NUM, "NUM"},
        {ID_INDICATOR_SCRL, "SCRL"},
        {59140, "OVR"},
        {59141, "REC"},
        {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
        {ID_VIEW_ZOOM_IN, "Enlarge the picture by one wheel step\nZoom In"},
        {ID_VIEW_ZOOM_OUT, "Shrink the picture by one wheel step\nZoom Out"},
        {ID_VIEW_ACTUAL_SIZE, "Show the picture's own pixels, one on one\nActual Size"},
        {ID_VIEW_FULL_SCREEN, "Show the picture alone on the whole screen\nFull Screen"},
        {ID_GO_NEXT, "Open the next picture of the folder\nNext Picture"},
        {ID_GO_PREVIOUS, "Open the previous picture of the folder\nPrevious Picture"},
        {ID_FILE_MOVE_TO_TRASH, "Move the picture to the trash and open the next one\nTrash"},
        {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    };
    // The framework's list reaches sixteen entries; this program shows four.
    for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE1 + 15; ++id) {
        // Assigning through the index adds the missing ids; both ends of the range are included,
        // which makes the sixteen.
        strings[id] = openThisDocument;
    }
    return strings;
}

// Each control gives its kind, text and id, then x, y, width and height. The group box at 3, 58
// measures 228 by 36 and so ends at 231, 94, inside the dialog's 235 by 98; the text within it
// ends at 223, 90. For the icon, the id field names the icon resource.
DialogResource AboutBox() {
    return {"About",
            "MS Sans Serif",
            8,
            235,
            98,
            {
                {DialogControlKind::Icon, "", static_cast<int>(IDR_MAINFRAME), 10, 11, 20, 20},
                {DialogControlKind::Text, "Ombrix v5.0", 0, 40, 10, 119, 8},
                {DialogControlKind::DefaultButton, "OK", IDOK, 178, 7, 50, 14},
                {DialogControlKind::GroupBox, "", 0, 3, 58, 228, 36},
                {DialogControlKind::Text,
                 "This program uses FreeImage, a free, open source image library supporting all "
                 "common bitmap formats. See https://freeimage.sourceforge.io for more.",
                 0, 7, 65, 216, 25},
            }};
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. The rescale modes are read at that moment too; later changes to their table would not
// reach the menu.
const ResourceSet& KorvelResources() {
    // The values are matched to the members of ResourceSet by position, so their order must follow
    // its declaration.
    static const ResourceSet resources = {
        {{IDR_MAINFRAME, MainMenu()}},
        {{IDR_MAINFRAME, MainAccelerators()}},
        {{IDR_MAINFRAME, MainToolBar()}},
        {{IDR_MAINFRAME, icon128}, {IDR_KORVELTYPE, icon129}},
        StringTable(),
        {{IDD_ABOUTBOX, AboutBox()}},
        kDesktopEntryTemplate,
    };
    return resources;
}
