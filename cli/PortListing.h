#pragma once

#include <string>
#include <vector>

namespace otdr {

// Serial devices present on this machine, sorted: device paths on POSIX,
// COM names on Windows.
std::vector<std::string> presentSerialDevices();

}  // namespace otdr
