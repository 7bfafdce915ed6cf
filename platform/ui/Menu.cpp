/*
 * Reads and changes the items of a Qt menu bar or popup through Win32-style calls. Enabled state,
 * check marks and text live in the QAction and not here. Item lookups go through Find, by position
 * or by command id as the flags say. The ids travel in the action's data, written by SetCommandId
 * and read by CommandIdOf.
 */
#include "platform/ui/Menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

constexpr UINT kNoItem = static_cast<UINT>(-1);

}  // namespace

CMenu::CMenu(QWidget* menu) : m_menu(menu) {}

CMenu::~CMenu() = default;

// By position, separators and popups count, and a negative position becomes a huge unsigned value
// that fails the range test. By command, the first match in this menu wins; popups are skipped and
// their items are not searched.
QAction* CMenu::Find(UINT item, UINT flags) const {
    const QList<QAction*> actions = m_menu->actions();
    if (flags & MF_BYPOSITION) {
        return item < static_cast<UINT>(actions.size()) ? actions[item] : nullptr;
    }
    for (QAction* action : actions) {
        if (!action->menu() && CommandIdOf(action) == item) {
            return action;
        }
    }
    return nullptr;
}

CMenu* CMenu::GetSubMenu(int position) {
    QAction* action = Find(static_cast<UINT>(position), MF_BYPOSITION);
    QMenu* popup = action ? action->menu() : nullptr;
    if (!popup) {
        return nullptr;
    }
    // Asking again for the same popup returns the same wrapper. It belongs to this CMenu, so
    // callers must not delete it.
    auto& sub = m_subMenus[popup];
    if (!sub) {
        sub = std::make_unique<CMenu>(popup);
    }
    return sub.get();
}

int CMenu::GetMenuItemCount() const {
    return static_cast<int>(m_menu->actions().size());
}

int CMenu::GetMenuItemID(int position) const {
    const QAction* action = Find(static_cast<UINT>(position), MF_BYPOSITION);
    if (!action || action->menu()) {
        return -1;
    }
    return action->isSeparator() ? 0 : static_cast<int>(CommandIdOf(action));
}

std::string CMenu::GetMenuString(UINT item, UINT flags) const {
    const QAction* action = Find(item, flags);
    return action ? action->text().toStdString() : std::string();
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    const QAction* action = Find(item, flags);
    if (!action) {
        return kNoItem;
    }
    // MF_ENABLED is zero, so an enabled item shows only by the absence of MF_GRAYED. A grayed,
    // checked command gives 0x0001 | 0x0008 = 0x0009.
    UINT state = action->isEnabled() ? MF_ENABLED : MF_GRAYED;
    if (action->isCheckable() && action->isChecked()) {
        state |= MF_CHECKED;
    }
    if (action->menu()) {
        state |= MF_POPUP;
    }
    if (action->isSeparator()) {
        state |= MF_SEPARATOR;
    }
    return state;
}

UINT CMenu::EnableMenuItem(UINT item, UINT flags) {
    QAction* action = Find(item, flags);
    if (!action) {
        return kNoItem;
    }
    const UINT previous = action->isEnabled() ? MF_ENABLED : MF_GRAYED;
    action->setEnabled((flags & (MF_GRAYED | MF_DISABLED)) == 0);
    return previous;
}

DWORD CMenu::CheckMenuItem(UINT item, UINT flags) {
    QAction* action = Find(item, flags);
    if (!action) {
        return kNoItem;
    }
    const DWORD previous = action->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    // A check box, not a radio bullet: the action belongs to no exclusive group.
    action->setCheckable(true);
    action->setChecked((flags & MF_CHECKED) != 0);
    return previous;
}

// An action that was given no id yields 0, because an empty QVariant converts to 0.
UINT CommandIdOf(const QAction* action) {
    return action->data().toUInt();
}

void SetCommandId(QAction* action, UINT id) {
    action->setData(id);
}
