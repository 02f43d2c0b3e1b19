#include "DropDownList.h"

namespace otdr {

void DropDownList::showPopup() {
    emit aboutToDropDown();
    QComboBox::showPopup();
}

}  // namespace otdr
