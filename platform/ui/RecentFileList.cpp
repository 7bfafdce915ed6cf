/*
 * Keeps a bounded list of paths in memory, loads and saves it through the application's profile,
 * and rebuilds the matching menu items from it. Add and Remove change only the list in memory:
 * WriteList must follow to save the change and UpdateMenu to show it. The index ties these
 * together, since index i is stored under number i + 1 and gets the command id m_firstId + i.
 */
#include "platform/ui/RecentFileList.h"

#include "platform/ui/FrameWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WinApp.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

CRecentFileList::CRecentFileList(UINT firstId, std::string section, std::string entryFormat,
                                 int size)
    : m_firstId(firstId),
      m_section(std::move(section)),
      m_entryFormat(std::move(entryFormat)),
      m_size(size) {}

// Index 0 with the format "File%d" gives "File1". Only the first %d is replaced, and a format
// without one gives every index the same name.
std::string CRecentFileList::EntryName(int index) const {
    std::string name = m_entryFormat;
    const auto number = name.find("%d");
    if (number != std::string::npos) {
        name.replace(number, 2, std::to_string(index + 1));
    }
    return name;
}

void CRecentFileList::ReadList() {
    m_paths.clear();
    CWinApp* app = AfxGetApp();
    for (int index = 0; app && index < m_size; ++index) {
        const std::string path = app->GetProfileString(m_section, EntryName(index), "");
        // Blank values are skipped and later paths move up: if only numbers 1 and 3 hold paths,
        // they load as indexes 0 and 1.
        if (!path.empty()) {
            m_paths.push_back(path);
        }
    }
}

void CRecentFileList::WriteList() const {
    CWinApp* app = AfxGetApp();
    if (!app) {
        return;
    }
    std::vector<std::pair<std::string, std::string>> entries;
    for (int index = 0; index < static_cast<int>(m_paths.size()); ++index) {
        entries.emplace_back(EntryName(index), m_paths[index]);
    }
    app->WriteProfileSection(m_section, entries);
}

// Erasing first keeps a path from appearing twice; paths are compared as exact text. With a size
// of 3, adding D to A, B, C makes D, A, B, C, and the resize drops C.
void CRecentFileList::Add(const std::string& path) {
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
    m_paths.insert(m_paths.begin(), path);
    if (static_cast<int>(m_paths.size()) > m_size) {
        m_paths.resize(m_size);
    }
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < static_cast<int>(m_paths.size())) {
        m_paths.erase(m_paths.begin() + index);
    }
}

std::string CRecentFileList::operator[](int index) const {
    if (index < 0 || index >= static_cast<int>(m_paths.size())) {
        return {};
    }
    return m_paths[index];
}

void CRecentFileList::UpdateMenu(CFrameWnd& frame, QMenu* menu) {
    // The id range is half open: a first id of 57616 and a size of 4 match 57616 to 57619.
    const auto isEntry = [this](const QAction* action) {
        const UINT id = CommandIdOf(action);
        return !action->menu() && id >= m_firstId && id < m_firstId + static_cast<UINT>(m_size);
    };
    const QList<QAction*> actions = menu->actions();
    const auto first = std::find_if(actions.begin(), actions.end(), isEntry);
    if (first == actions.end()) {
        return;
    }
    // The placeholder's text comes from the menu resource; it is kept for an empty list.
    QAction* placeholder = *first;
    // The entries built below carry this property too, so the text survives the deletion of the
    // item that first held it and is not replaced by a path.
    if (!placeholder->property("placeholder").isValid()) {
        placeholder->setProperty("placeholder", placeholder->text());
    }
    const QString placeholderText = placeholder->property("placeholder").toString();
    // New entries go in front of the first other item after the run. When the run ends the menu
    // this stays null, and insertAction then appends.
    QAction* before = nullptr;
    for (auto it = first; it != actions.end(); ++it) {
        if (!isEntry(*it)) {
            before = *it;
            break;
        }
    }
    for (QAction* action : actions) {
        if (isEntry(action)) {
            menu->removeAction(action);
            // The object lives on until control returns to the event loop, so an action that is
            // still delivering its signal is not destroyed under it.
            action->deleteLater();
        }
    }
    if (m_paths.empty()) {
        // The item takes the first id so that the next call finds it and knows where the entries
        // belong.
        QAction* empty = frame.NewCommandAction(placeholderText, m_firstId);
        empty->setProperty("placeholder", placeholderText);
        empty->setEnabled(false);
        menu->insertAction(before, empty);
        return;
    }
    // A long path keeps its beginning and its file name, so the menu stays a menu.
    const int widest = 60 * menu->fontMetrics().averageCharWidth();
    for (int index = 0; index < static_cast<int>(m_paths.size()); ++index) {
        QString path = menu->fontMetrics().elidedText(QString::fromStdString(m_paths[index]),
                                                      Qt::ElideMiddle, widest);
        // A single & would mark a shortcut letter instead of being shown. Doubling comes after the
        // shortening, so the cut cannot split a pair.
        path.replace('&', "&&");
        QAction* entry = frame.NewCommandAction(QString("&%1 %2").arg(index + 1).arg(path),
                                                m_firstId + static_cast<UINT>(index));
        entry->setProperty("placeholder", placeholderText);
        menu->insertAction(before, entry);
    }
}
