#pragma once

#include <optional>
#include <string>

#include "LineFacts.h"

namespace otdr {

// One line for a technician after a protocol failure, chosen from what was
// on the line, not only from the message: the usual cause and what to do.
// Nothing after a good run or when the port never opened.
std::optional<std::string> protocolHint(const LineFacts& facts, const std::string& portName);

}  // namespace otdr
