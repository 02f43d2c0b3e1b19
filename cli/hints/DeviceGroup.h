#pragma once

#include <optional>
#include <string>

namespace otdr {

// The name of the group that owns the device at `path`; nothing where the
// system has no such thing or cannot say.
std::optional<std::string> deviceGroupName(const std::string& path);

}  // namespace otdr
