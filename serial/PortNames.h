#pragma once

#include <optional>
#include <string>

namespace otdr {

// "COM1".."COM4" for list positions 0..3, nothing for any other position.
std::optional<std::string> comNameForPosition(int position);

// The device to open for a port name; nothing for an empty name.
// POSIX: "COM1".."COM4" map to the path in OTDR_UPGRADE_COM1..OTDR_UPGRADE_COM4
// when that is set and not empty, else to /dev/ttyS0../dev/ttyS3; a bare
// name such as "ttyUSB0" is the device in /dev when the current folder holds
// no file of that name; any other name is already a path.
// Windows: "COM1".."COM4" and every other name go to the system as written,
// except COM10 and up, which only open in the device namespace ("\\.\COM10").
std::optional<std::string> devicePathForPortName(const std::string& name);

// The same text for every name that reaches the same device ("COM1" and the
// path it maps to, two links to one tty, "COM3" and "\\.\com3"), so that
// one device is never given to two runs.
std::string deviceKeyForPortName(const std::string& name);

}  // namespace otdr
