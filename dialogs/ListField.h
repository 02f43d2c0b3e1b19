#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PortListing.h"

namespace otdr {

// The selected position of an editable list: -1 when nothing is selected or
// once the user has typed something in its field that is not that entry.
int selectedListPosition(int currentPosition, std::string_view fieldText,
                         std::string_view currentEntry);

// Which typed port names a front end can open besides the list's entries.
enum class TypedPortNames {
    ComNames,     // Windows: "COM1".."COM256", any letter case
    DevicePaths,  // "COM1".."COM4", which stand for devices, or an absolute
                  // device path such as /dev/ttyUSB0
};

// The port a typed field names, without surrounding blanks and with "COM"
// in capitals; nothing for an empty or unusable name.
std::optional<std::string> typedPortName(std::string_view fieldText, TypedPortNames accepted);

// The port to open: the selected entry's port (a COM name, or an added
// port present on the machine), else the typed name, else an empty name,
// which the port opening refuses.
std::string portNameForField(int selectedPosition, std::string_view fieldText,
                             TypedPortNames accepted,
                             const std::vector<PresentPort>& addedPorts = {});

}  // namespace otdr
