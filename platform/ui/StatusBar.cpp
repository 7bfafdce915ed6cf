#include "platform/ui/StatusBar.h"

#include "platform/ui/FrameWnd.h"
#include "platform/ui/Resources.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>

BOOL CStatusBar::Create(CFrameWnd* parent, DWORD style, UINT id) {
    m_bar = new QStatusBar(parent);
    m_bar->setObjectName(QString::number(id));
    m_bar->setSizeGripEnabled(true);
    parent->setStatusBar(m_bar);
    parent->SetMessageBar(this);
    m_bar->setVisible((style & WS_VISIBLE) != 0);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    if (!m_bar) {
        return FALSE;
    }
    for (int index = 0; index < count; ++index) {
        auto* pane = new QLabel(m_bar);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setTextFormat(Qt::PlainText);
        if (ids[index] == ID_SEPARATOR) {
            // A long path is cut at the pane's edge rather than widening the window.
            pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            m_bar->addWidget(pane, 1);
        } else {
            // A key-state pane stays blank: Qt cannot tell whether the lock is on.
            const std::string text = AfxLoadString(ids[index]);
            const bool keyState = ids[index] == ID_INDICATOR_CAPS ||
                                  ids[index] == ID_INDICATOR_NUM || ids[index] == ID_INDICATOR_SCRL;
            const int textWidth =
                QFontMetrics(pane->font()).horizontalAdvance(QString::fromStdString(text));
            pane->setMinimumWidth(textWidth + 2 * pane->frameWidth() + 2 * pane->margin() + 4);
            if (!keyState) {
                pane->setText(QString::fromStdString(text));
            }
            m_bar->addPermanentWidget(pane);
        }
        m_panes.push_back(pane);
    }
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int index, const std::string& text, BOOL update) {
    if (index < 0 || index >= GetCount()) {
        return FALSE;
    }
    m_panes[index]->setText(QString::fromStdString(text));
    // Marked for the next paint, not painted here: a text sent from the display worker would
    // otherwise put a flush of its own before the frame it belongs to.
    if (update) {
        m_panes[index]->update();
    }
    return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const {
    if (index < 0 || index >= GetCount()) {
        return {};
    }
    return m_panes[index]->text().toStdString();
}
