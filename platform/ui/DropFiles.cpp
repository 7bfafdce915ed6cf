/*
 * Reads and frees a drop; a null drop counts no files, and DragFinish ends the handle's life.
 */
#include "platform/ui/DropFiles.h"

UINT DragQueryFileCount(HDROP drop) {
    return drop ? static_cast<UINT>(drop->paths.size()) : 0;
}

std::string DragQueryFile(HDROP drop, UINT index) {
    if (!drop || index >= drop->paths.size()) {
        return {};
    }
    return drop->paths[index];
}

void DragFinish(HDROP drop) {
    delete drop;
}
