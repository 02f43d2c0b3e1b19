#pragma once

#include <optional>
#include <string>
#include <vector>

namespace otdr {

// The file of each port's trace in a trace folder, in the order of `ports`:
// "<port>.trace.txt", the port's name made safe for a file name on every
// system. The name keeps the last part of a path (/dev/ttyUSB0 gives
// ttyUSB0) without a \\.\ prefix, ASCII letters, digits, '-', '_' and '.';
// every other byte becomes '_'. A name that Windows would take for a device
// (COM3, NUL) gets a '_' after it, and names that would still meet, in any
// case, get the port's place in the list ("-2"), so every port has a file
// of its own.
std::vector<std::string> traceFileNames(const std::vector<std::string>& ports);

// Where each port's trace goes in `folder`, in the order of `ports`.
std::vector<std::string> tracePathsIn(const std::string& folder,
                                      const std::vector<std::string>& ports);

// Why the traces of `ports` cannot go to `folder`: "-", or a trace that would
// be the firmware file or a port. The line to show; nothing when they may.
std::optional<std::string> refuseTraceFolder(const std::string& folder,
                                             const std::vector<std::string>& ports,
                                             const std::string& firmwarePath);

// Creates the folder, with any folders missing above it. The line to show
// when it cannot be had; nothing once it is there.
std::optional<std::string> makeTraceFolder(const std::string& folder);

}  // namespace otdr
