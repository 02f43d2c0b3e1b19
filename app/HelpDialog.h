#pragma once

#include <QDialog>

namespace otdr {

// The help box: an empty, read-only text box and "Exit".
class HelpDialog final : public QDialog {
    Q_OBJECT

  public:
    explicit HelpDialog(QWidget* owner);
};

}  // namespace otdr
