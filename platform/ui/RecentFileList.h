// The recent-file list: the last opened paths, most recent first, kept in the profile and
// shown as numbered entries of the File menu.
#pragma once

#include "platform/WinTypes.h"

#include <string>
#include <vector>

class CFrameWnd;
class QMenu;

class CRecentFileList {
  public:
    // The entries take the command ids firstId … firstId + size − 1 and the profile values
    // section/entryFormat with the entry's number (1 …) for %d.
    CRecentFileList(UINT firstId, std::string section, std::string entryFormat, int size);

    void ReadList();
    void WriteList() const;

    // Puts the path first; an entry for the same path moves, the last entry falls out.
    void Add(const std::string& path);
    void Remove(int index);

    int GetSize() const { return m_size; }
    // Empty when the entry is empty.
    std::string operator[](int index) const;

    // Replaces the entries in the menu (or the placeholder that stands for them while the
    // list is empty) with the current ones.
    void UpdateMenu(CFrameWnd& frame, QMenu* menu);

  private:
    std::string EntryName(int index) const;

    UINT m_firstId;
    std::string m_section;
    std::string m_entryFormat;
    int m_size;
    std::vector<std::string> m_paths;  // most recent first, never more than m_size
};
