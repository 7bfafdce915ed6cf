// The busy cursor over the program's windows, for as long as the object lives. It is the arrow
// with the busy sign, not the hourglass: the windows go on answering while it shows.
#pragma once

class CWaitCursor {
  public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
