/*
 * Builds the About box from its template, gives it the program icon, and lets the confirm button
 * close it as accepted.
 */
#include "AboutDialog.h"

#include <QPushButton>

#include "AppIcon.h"
#include "AppResources.h"
#include "TemplateBuilder.h"

namespace otdr {

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner) {
    buildFromTemplate(*this, aboutDialogTemplate());
    setWindowIcon(appIcon());
    connect(findControl<QPushButton>(*this, ids::kConfirm), &QPushButton::clicked, this,
            &QDialog::accept);
}

}  // namespace otdr
