#pragma once

#include <QString>

class QWidget;

namespace otdr {

// A modal message owned by owner: the text and caption as given, one OK
// button, no icon. Returns when the user has dismissed it.
void showOkMessage(QWidget* owner, const QString& text, const QString& caption);

}  // namespace otdr
