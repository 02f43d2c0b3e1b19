/*
 * Builds the help box from its template, gives it the program icon, and makes its confirm button
 * accept and close it.
 */
#include "HelpDialog.h"

#include <QPushButton>

#include "AppIcon.h"
#include "AppResources.h"
#include "TemplateBuilder.h"

namespace otdr {

HelpDialog::HelpDialog(QWidget* owner) : QDialog(owner) {
    buildFromTemplate(*this, helpDialogTemplate());
    setWindowIcon(appIcon());
    connect(findControl<QPushButton>(*this, ids::kConfirm), &QPushButton::clicked, this,
            &QDialog::accept);
}

}  // namespace otdr
