/*
 * Shows one modal OK box; the plain-text format keeps tags in the text from being rendered.
 */
#include "OkMessage.h"

#include <QMessageBox>

namespace otdr {

void showOkMessage(QWidget* owner, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace otdr
