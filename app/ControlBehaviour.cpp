/*
 * Adapts Qt combo boxes and progress bars to the list and bar rules: list state is read as
 * position, field text and entry text, and 32-bit unsigned counts are narrowed to Qt's int ranges.
 */
#include "ControlBehaviour.h"

#include <QComboBox>
#include <QProgressBar>
#include <algorithm>
#include <limits>

#include "ListField.h"

namespace otdr {
namespace {

int toInt(std::uint32_t value) {
    // Values above INT_MAX saturate instead of wrapping negative, e.g. 3000000000 becomes
    // 2147483647.
    return static_cast<int>(std::min<std::uint32_t>(value, std::numeric_limits<int>::max()));
}

}  // namespace

int selectedPosition(const QComboBox& list) {
    const int position = list.currentIndex();
    return selectedListPosition(position, list.currentText().toStdString(),
                                list.itemText(position).toStdString());
}

std::string selectedPortName(const QComboBox& list, const std::vector<PresentPort>& addedPorts) {
    return portNameForField(selectedPosition(list), list.currentText().toStdString(),
                            TypedPortNames::DevicePaths, addedPorts);
}

void setBarRange(QProgressBar& bar, std::uint32_t upper) {
    const int maximum = toInt(upper);
    // Clamped before the range changes, so upper 0 with value 50 ends at position 0 in range 0..1.
    const int position = std::clamp(bar.value(), 0, maximum);
    // Qt draws a range of 0..0 as a busy indicator.
    bar.setRange(0, std::max(maximum, 1));
    bar.setValue(position);
}

void setBarPosition(QProgressBar& bar, std::uint32_t position) {
    bar.setValue(std::clamp(toInt(position), bar.minimum(), bar.maximum()));
}

}  // namespace otdr
