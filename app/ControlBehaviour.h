#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PortListing.h"

class QComboBox;
class QProgressBar;

namespace otdr {

// The selected position of an editable list: -1 once the user has typed
// something in its field that is not the selected entry.
int selectedPosition(const QComboBox& list);

// The port the port list names: its entry (one of the fixed four or an
// added port present), or a device path or one of the fixed entries' names
// typed into its field; empty when it names none.
std::string selectedPortName(const QComboBox& list, const std::vector<PresentPort>& addedPorts);

// Range 0..upper. The position is kept inside the new range instead of being
// reset, and an empty range shows an empty bar rather than a busy one.
void setBarRange(QProgressBar& bar, std::uint32_t upper);

// Positions outside the range stop at its ends.
void setBarPosition(QProgressBar& bar, std::uint32_t position);

}  // namespace otdr
