// Files dropped on a window, as the window's drop handler reads them. Paths are local file
// paths, whole and unchanged: a file manager's URIs have been turned into local files, and
// what was not a local file has been left out.
#pragma once

#include "platform/WinTypes.h"

#include <string>
#include <vector>

struct CDropFiles {
    std::vector<std::string> paths;
};
using HDROP = CDropFiles*;

UINT DragQueryFileCount(HDROP drop);
// Empty when there is no such file.
std::string DragQueryFile(HDROP drop, UINT index);
// The drop is the handler's until this call.
void DragFinish(HDROP drop);
