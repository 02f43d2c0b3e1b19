#pragma once

#include <optional>
#include <string>

#include "SerialDriver.h"

namespace otdr {

// One line for a technician whose port would not open, telling what to do
// about it; nothing when there is no useful advice. The window keeps its
// own texts; this is for the command line only.
std::optional<std::string> portHint(OpenFailure failure, const std::string& portName);

}  // namespace otdr
