#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>

CWaitCursor::CWaitCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
}

// An owner that outlives the application leaves nothing to restore.
CWaitCursor::~CWaitCursor() {
    if (QApplication::instance()) {
        QApplication::restoreOverrideCursor();
    }
}
