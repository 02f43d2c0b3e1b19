#pragma once

#include <QDialog>
#include <QString>

#include "DialogTemplate.h"

namespace otdr {

// Gives the dialog the caption, font, fixed size and controls of a template.
// Every control with an id is named after it; tab stops follow template
// order and the first visible one takes the focus.
void buildFromTemplate(QDialog& dialog, const DialogTemplate& dialogTemplate);

template <typename Widget>
Widget* findControl(const QDialog& dialog, int id) {
    return dialog.findChild<Widget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

}  // namespace otdr
