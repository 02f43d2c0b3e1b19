#include "DropDownList.h"

#include <QAbstractItemView>
#include <QScrollBar>

namespace otdr {

void DropDownList::showPopup() {
    emit aboutToDropDown();
    // The dropped list grows to show its longest entry whole, however
    // narrow the field above it is.
    QAbstractItemView* list = view();
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                          list->verticalScrollBar()->sizeHint().width());
    QComboBox::showPopup();
}

}  // namespace otdr
