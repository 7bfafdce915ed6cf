/*
 * Answers the work-area query from Qt's primary screen and returns FALSE for any other action, a
 * null param or no screen.
 */
#include "platform/ui/SystemParameters.h"

#include <QGuiApplication>
#include <QScreen>

BOOL SystemParametersInfo(UINT action, UINT, void* param, UINT) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (action != SPI_GETWORKAREA || !param || !screen) {
        return FALSE;
    }
    const QRect area = screen->availableGeometry();
    auto* rect = static_cast<RECT*>(param);
    rect->left = area.left();
    rect->top = area.top();
    // RECT's right edge is exclusive, while QRect::right() is the last column: left 0 and width
    // 1920 give 1920, not 1919.
    rect->right = area.left() + area.width();
    rect->bottom = area.top() + area.height();
    return TRUE;
}
