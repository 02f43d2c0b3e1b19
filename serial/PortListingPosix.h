#pragma once

#include <filesystem>
#include <vector>

#include "PortListing.h"

namespace otdr {

// The ttys under sysClassTty that a real driver serves (USB-serial, CDC-ACM,
// on-board ports with a UART, ...) and that have a node under devRoot,
// named by that node's path and described by their USB product string (or
// else the manufacturer's), read from sysfs without opening the port.
std::vector<PresentPort> presentSerialPorts(const std::filesystem::path& sysClassTty,
                                            const std::filesystem::path& devRoot);

}  // namespace otdr
