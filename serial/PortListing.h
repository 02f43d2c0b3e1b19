#pragma once

#include <string>
#include <vector>

namespace otdr {

// A serial port present on this machine: the name that opens it (a COM name
// on Windows, a device path on POSIX) and what the system says it is.
struct PresentPort {
    std::string name;
    std::string description;  // empty when the system says nothing

    bool operator==(const PresentPort&) const = default;
};

// The serial ports present on this machine, in name order. No port is
// opened to find them, so the answer comes within milliseconds.
std::vector<PresentPort> presentSerialPorts();

// "COM7 – USB Serial Port"; the name alone when there is no description.
std::string describedPortName(const PresentPort& port);

// Name order with numbers by value: COM2 before COM10, ttyUSB2 before ttyUSB10.
void sortByName(std::vector<PresentPort>& ports);

}  // namespace otdr
