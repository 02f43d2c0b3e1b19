#pragma once

#include <map>
#include <string>
#include <vector>

#include "PortListing.h"

namespace otdr {

// Where Windows says which serial ports exist and what they are.
class SerialPortRegistry {
  public:
    virtual ~SerialPortRegistry() = default;
    // The COM names under HARDWARE\DEVICEMAP\SERIALCOMM.
    virtual std::vector<std::string> serialCommPorts() const = 0;
    // The friendly names of the present devices of the Ports class, such as
    // "USB Serial Port (COM7)", by the port's COM name.
    virtual std::map<std::string, std::string> friendlyNames() const = 0;
};

// The registered ports, each once, described by its friendly name without
// the "(COMn)" that repeats the name.
std::vector<PresentPort> presentSerialPorts(const SerialPortRegistry& registry);

}  // namespace otdr
