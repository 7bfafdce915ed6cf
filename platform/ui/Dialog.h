// A modal dialog built from a dialog template of the resources.
#pragma once

#include "platform/ui/CmdTarget.h"

#include <memory>

class QDialog;
class QWidget;

class CDialog : public CCmdTarget {
  public:
    explicit CDialog(UINT templateId) : m_templateId(templateId) {}

    // IDOK when the dialog was closed with OK, IDCANCEL otherwise.
    int DoModal();

    // The dialog's window, laid out in dialog units of the template's font: the responder
    // runs it, a test looks inside it. Its default button closes it with OK.
    std::unique_ptr<QDialog> CreateDialogWidget(QWidget* parent) const;

    UINT TemplateId() const { return m_templateId; }

  private:
    UINT m_templateId;
};
