#include "DeviceGroup.h"

namespace otdr {

// A COM port's access is not given by group.
std::optional<std::string> deviceGroupName(const std::string&) { return std::nullopt; }

}  // namespace otdr
