/*
 * Turns a dialog template into live Qt widgets: buildFromTemplate sets caption and font, derives
 * dialog units from that font to size the dialog and place each control, creates each control by
 * kind as a direct child named by its numeric id, and chains tab stops in template order.
 * findControl in the header relies on those names.
 */
#include "TemplateBuilder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

#include "AppIcon.h"
#include "DialogFonts.h"
#include "DialogUnits.h"
#include "DropDownList.h"

namespace otdr {
namespace {

QString utf8(const char* text) { return QString::fromUtf8(text); }

QWidget* createPushButton(const ControlTemplate& control, QDialog& dialog) {
    auto* button = new QPushButton(utf8(control.text), &dialog);
    // Every button may become the default while focused; only the flagged one is default
    // otherwise.
    button->setAutoDefault(true);
    button->setDefault((control.flags & kDefaultButton) != 0);
    return button;
}

QWidget* createLabel(const ControlTemplate& control, QDialog& dialog) {
    auto* label = new QLabel(utf8(control.text), &dialog);
    // Plain text so template strings are never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QWidget* createEdit(const ControlTemplate& control, QDialog& dialog) {
    auto* edit = new QLineEdit(utf8(control.text), &dialog);
    edit->setReadOnly((control.flags & kReadOnly) != 0);
    return edit;
}

QWidget* createComboBox(QDialog& dialog) {
    auto* combo = new DropDownList(&dialog);
    combo->setEditable(true);
    // Typing never adds an entry; only the list's own entries can be chosen.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QWidget* createProgressBar(QDialog& dialog) {
    auto* bar = new QProgressBar(&dialog);
    // Starts at 0 of 0..100 until a worker sets its own range.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QWidget* createRichEdit(const ControlTemplate& control, QDialog& dialog) {
    // The template's text is not used; the box starts empty.
    auto* edit = new QTextEdit(&dialog);
    edit->setReadOnly((control.flags & kReadOnly) != 0);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return edit;
}

QWidget* createIcon(QDialog& dialog) {
    auto* icon = new QLabel(&dialog);
    icon->setPixmap(appIcon().pixmap(kLargeIconPixels, kLargeIconPixels));
    return icon;
}

QWidget* createControl(const ControlTemplate& control, QDialog& dialog) {
    switch (control.kind) {
        case ControlKind::PushButton:
            return createPushButton(control, dialog);
        case ControlKind::GroupBox:
            return new QGroupBox(utf8(control.text), &dialog);
        case ControlKind::Edit:
            return createEdit(control, dialog);
        case ControlKind::Label:
            return createLabel(control, dialog);
        case ControlKind::ComboBox:
            return createComboBox(dialog);
        case ControlKind::ProgressBar:
            return createProgressBar(dialog);
        case ControlKind::RichEdit:
            return createRichEdit(control, dialog);
        case ControlKind::Icon:
            return createIcon(dialog);
    }
    // Reached only for a kind value outside the enumeration.
    return nullptr;
}

// A combo box's rectangle includes its dropped list, and an icon control
// takes the size of its icon.
QRect placement(const ControlTemplate& control, const QWidget& widget, const DialogUnits& units) {
    QRect rect = units.toPixels(control.rect);
    // Only the closed field's own height is used.
    if (control.kind == ControlKind::ComboBox) rect.setHeight(widget.sizeHint().height());
    if (control.kind == ControlKind::Icon) rect.setSize(QSize(kLargeIconPixels, kLargeIconPixels));
    return rect;
}

}  // namespace

void buildFromTemplate(QDialog& dialog, const DialogTemplate& dialogTemplate) {
    dialog.setWindowTitle(utf8(dialogTemplate.caption));
    dialog.setFont(fontFor(dialogTemplate.font));
    // Measured from the dialog's font after setFont, so units match what the controls render with.
    const DialogUnits units = DialogUnits::forFont(dialog.font());
    dialog.setFixedSize(units.toPixels(dialogTemplate.size));

    QWidget* previousTabStop = nullptr;
    QWidget* firstFocus = nullptr;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = createControl(control, dialog);
        // Controls without an id stay unnamed and cannot be found with findControl.
        if (control.id != kNoControlId) widget->setObjectName(QString::number(control.id));
        widget->setGeometry(placement(control, *widget, units));
        widget->setVisible((control.flags & kHidden) == 0);
        // Controls that are no tab stop take no focus at all and are left out of the tab chain.
        if ((control.flags & kTabStop) == 0) {
            widget->setFocusPolicy(Qt::NoFocus);
            continue;
        }
        if (previousTabStop) QWidget::setTabOrder(previousTabStop, widget);
        previousTabStop = widget;
        // Hidden tab stops stay in the chain but never receive the initial focus.
        if (!firstFocus && (control.flags & kHidden) == 0) firstFocus = widget;
    }
    if (firstFocus) firstFocus->setFocus();
}

}  // namespace otdr
