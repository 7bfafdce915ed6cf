// A menu bar or a popup menu, with its items addressed by position (separators count) or by
// command id, as the viewer's code addresses them.
#pragma once

#include "platform/WinTypes.h"

#include <map>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QWidget;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;

class CMenu {
  public:
    // menu is a QMenuBar or a QMenu; it stays the widget's.
    explicit CMenu(QWidget* menu);
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Null when the item is not a popup.
    CMenu* GetSubMenu(int position);
    int GetMenuItemCount() const;
    // The item's command id, 0 for a separator, -1 for a popup or no item.
    int GetMenuItemID(int position) const;
    std::string GetMenuString(UINT item, UINT flags) const;
    // The MF_ flags of the item, -1 when there is none.
    UINT GetMenuState(UINT item, UINT flags) const;

    // Both return the previous state (MF_GRAYED, MF_CHECKED …) or -1 when there is no item.
    UINT EnableMenuItem(UINT item, UINT flags);
    DWORD CheckMenuItem(UINT item, UINT flags);

    QWidget* Widget() const { return m_menu; }

  private:
    QAction* Find(UINT item, UINT flags) const;

    QWidget* m_menu;
    std::map<QMenu*, std::unique_ptr<CMenu>> m_subMenus;
};

// The command id that a menu item or toolbar button carries; 0 for none.
UINT CommandIdOf(const QAction* action);
void SetCommandId(QAction* action, UINT id);
