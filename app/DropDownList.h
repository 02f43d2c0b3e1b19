#pragma once

#include <QComboBox>

namespace otdr {

// A combo box that says when its list is about to drop down, in time for
// its entries to be brought up to date first, and whose dropped list is wide
// enough for its longest entry.
class DropDownList final : public QComboBox {
    Q_OBJECT

  public:
    using QComboBox::QComboBox;

    void showPopup() override;

  signals:
    void aboutToDropDown();
};

}  // namespace otdr
