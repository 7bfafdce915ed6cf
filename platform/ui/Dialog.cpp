/*
 * Turns a dialog template from the resources into a QDialog with its controls in place.
 * CreateDialogWidget looks up the template, sets its font, derives a DialogUnits from that same
 * font and converts each control's rectangle to pixels with it. DoModal builds nothing itself but
 * hands the dialog to the current responder. The controls are children of the QDialog, which
 * deletes them.
 */
#include "platform/ui/Dialog.h"

#include "platform/ui/DialogResponder.h"
#include "platform/ui/Resources.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Dialog units: a quarter of the font's average character width across, an eighth of its
// height down.
class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        const QString alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        // Rounds the average over the 52 letters to the nearest pixel: an advance of 390 gives 390
        // / 26 = 15, then (15 + 1) / 2 = 8 for an average of 7.5.
        m_charWidth = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
        m_charHeight = metrics.height();
    }
    QRect Rect(int x, int y, int width, int height) const {
        return {X(x), Y(y), X(width), Y(height)};
    }
    // Multiplying first keeps the fraction: 50 units at a width of 7 give 350 / 4 = 87, whereas
    // dividing 7 by 4 first would give 50.
    int X(int units) const { return units * m_charWidth / 4; }
    int Y(int units) const { return units * m_charHeight / 8; }

  private:
    int m_charWidth = 0;
    int m_charHeight = 0;
};

// Web addresses in a text become links that open in the browser, shown without their scheme
// so that a line break never falls inside "https://".
QString WithLinks(const std::string& text) {
    // Escaping comes before the links go in, so markup in the text shows as text while the added
    // anchors still work.
    QString html = QString::fromStdString(text).toHtmlEscaped();
    // The last character may not be a full stop, comma or semicolon, which leaves a sentence's
    // punctuation outside the link.
    static const QRegularExpression address("(https?://)([^\\s<]+[^\\s<.,;])");
    html.replace(address, "<a href=\"\\1\\2\">\\2</a>");
    return html;
}

}  // namespace

int CDialog::DoModal() {
    return AfxGetDialogResponder().RunDialog(*this);
}

std::unique_ptr<QDialog> CDialog::CreateDialogWidget(QWidget* parent) const {
    auto dialog = std::make_unique<QDialog>(parent);
    const auto& dialogs = AfxGetResources().dialogs;
    const auto found = dialogs.find(m_templateId);
    if (found == dialogs.end()) {
        // An unknown template gives a plain dialog without controls, not null.
        return dialog;
    }
    const DialogResource& resource = found->second;
    QFont font(QString::fromStdString(resource.fontName), resource.fontPoints);
    font.setStyleHint(QFont::SansSerif);
    dialog->setFont(font);
    dialog->setWindowTitle(QString::fromStdString(resource.caption));
    const DialogUnits units(font);
    dialog->setFixedSize(units.X(resource.width), units.Y(resource.height));
    for (const DialogControlResource& control : resource.controls) {
        const QRect place = units.Rect(control.x, control.y, control.width, control.height);
        const QString text = QString::fromStdString(control.text);
        QWidget* widget = nullptr;
        switch (control.kind) {
            case DialogControlKind::Icon: {
                auto* icon = new QLabel(dialog.get());
                const auto& icons = AfxGetResources().icons;
                if (const auto xpm = icons.find(control.id); xpm != icons.end()) {
                    icon->setPixmap(QPixmap(xpm->second));
                }
                icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                // An icon keeps its own size, as a static icon control does.
                icon->setGeometry(QRect(place.topLeft(), icon->sizeHint()));
                // Skips the setGeometry after the switch, which would force the icon to the
                // template's size.
                continue;
            }
            case DialogControlKind::Text: {
                auto* label = new QLabel(dialog.get());
                label->setWordWrap(true);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setTextFormat(Qt::RichText);
                label->setText(WithLinks(control.text));
                label->setOpenExternalLinks(true);
                widget = label;
                break;
            }
            case DialogControlKind::DefaultButton: {
                auto* button = new QPushButton(text, dialog.get());
                button->setDefault(true);
                QObject::connect(button, &QPushButton::clicked, dialog.get(), &QDialog::accept);
                widget = button;
                break;
            }
            case DialogControlKind::GroupBox:
                widget = new QGroupBox(text, dialog.get());
                break;
        }
        // Each case above either sets widget or continues; a new kind has to do the same, since
        // widget is dereferenced here.
        widget->setGeometry(place);
    }
    return dialog;
}
