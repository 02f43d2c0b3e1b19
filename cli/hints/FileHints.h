#pragma once

#include <optional>
#include <string>

namespace otdr {

// Why a firmware file cannot be sent: missing, a folder, not a regular
// file, not readable or empty. Nothing for a file that can be sent, or for
// no path at all.
std::optional<std::string> firmwareFileHint(const std::string& path);

}  // namespace otdr
