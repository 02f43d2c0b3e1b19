#pragma once

#include <QDialog>

namespace otdr {

// The About box: the program's icon, its version line and "确定".
class AboutDialog final : public QDialog {
    Q_OBJECT

  public:
    explicit AboutDialog(QWidget* owner);
};

}  // namespace otdr
