/*
 * Builds a Qt tool bar from a toolbar resource and sends its buttons' commands to the frame.
 * CreateEx has to come first: it makes the bar and keeps the frame and the style, which
 * LoadToolBar reads to decide on tool tips and prompts.
 */
#include "platform/ui/ToolBar.h"

#include "platform/ui/FrameWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Resources.h"

#include <QAction>
#include <QEvent>
#include <QPixmap>
#include <QToolBar>

namespace {

// Fly-by prompts: the message pane shows a button's prompt while the pointer is over it and
// the idle message once the pointer has left the bar.
class FlyByWatcher : public QObject {
  public:
    // The tool bar is passed as the parent, so the watcher is deleted along with it.
    FlyByWatcher(CFrameWnd* frame, QObject* parent) : QObject(parent), m_frame(frame) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Leave) {
            m_frame->SetMessageText(AfxLoadString(AFX_IDS_IDLEMESSAGE));
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    CFrameWnd* m_frame;
};

// Alignment bits add up, left and top together allowing both areas; with none of them set the
// result is empty.
Qt::ToolBarAreas ToolBarAreasOf(DWORD align) {
    Qt::ToolBarAreas areas;
    if (align & CBRS_ALIGN_LEFT) {
        areas |= Qt::LeftToolBarArea;
    }
    if (align & CBRS_ALIGN_TOP) {
        areas |= Qt::TopToolBarArea;
    }
    if (align & CBRS_ALIGN_RIGHT) {
        areas |= Qt::RightToolBarArea;
    }
    if (align & CBRS_ALIGN_BOTTOM) {
        areas |= Qt::BottomToolBarArea;
    }
    return areas;
}

}  // namespace

BOOL CToolBar::CreateEx(CFrameWnd* parent, DWORD, DWORD style, const RECT&, UINT id) {
    m_frame = parent;
    m_style = style;
    m_bar = new QToolBar(parent);
    m_bar->setObjectName(QString::number(id));
    m_bar->setMovable((style & CBRS_GRIPPER) != 0);
    m_bar->setFloatable((style & CBRS_SIZE_DYNAMIC) != 0);
    m_bar->setAllowedAreas(ToolBarAreasOf(style & CBRS_ALIGN_ANY));
    if (style & CBRS_FLYBY) {
        m_bar->installEventFilter(new FlyByWatcher(parent, m_bar));
    }
    parent->SetToolBar(this);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT resourceId) {
    const auto& toolBars = AfxGetResources().toolBars;
    const auto found = toolBars.find(resourceId);
    // FALSE before CreateEx, for an unknown id or for a resource without an image; the bar is then
    // left as it was.
    if (!m_bar || found == toolBars.end() || !found->second.image) {
        return FALSE;
    }
    const ToolBarResource& resource = found->second;
    const QPixmap image(resource.image);
    const QSize buttonSize(resource.buttonWidth, resource.buttonHeight);
    m_bar->setIconSize(buttonSize);
    int imageIndex = 0;
    for (UINT id : resource.buttons) {
        if (id == ID_SEPARATOR) {
            m_bar->addSeparator();
            continue;
        }
        // Separators have no picture in the strip, so imageIndex counts buttons only: with
        // 16-pixel buttons and the ids A, separator, B, the picture of B starts at x = 16.
        const QPixmap button =
            image.copy(QRect(QPoint(imageIndex * resource.buttonWidth, 0), buttonSize));
        ++imageIndex;
        QAction* action = m_bar->addAction(QIcon(button), QString());
        SetCommandId(action, id);
        if (m_style & CBRS_TOOLTIPS) {
            action->setToolTip(QString::fromStdString(AfxCommandToolTip(id)));
        }
        // The lambda holds the frame and the id rather than this object, and with m_bar as its
        // context the connection ends when the bar is destroyed.
        QObject::connect(action, &QAction::triggered, m_bar,
                         [frame = m_frame, id] { frame->OnCommand(id); });
        if (m_style & CBRS_FLYBY) {
            QObject::connect(action, &QAction::hovered, m_bar, [frame = m_frame, id] {
                frame->SetMessageText(AfxCommandPrompt(id));
            });
        }
    }
    return TRUE;
}

// Replaces the areas that CreateEx took from the style.
void CToolBar::EnableDocking(DWORD align) {
    m_dockAlign = align;
    if (m_bar) {
        m_bar->setAllowedAreas(ToolBarAreasOf(align));
    }
}
