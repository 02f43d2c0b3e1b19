#pragma once

#include <string>
#include <vector>

namespace otdr {

// Serial devices that are present on this machine, sorted by path.
std::vector<std::string> presentSerialDevices();

}  // namespace otdr
