#pragma once

#include <optional>
#include <string>

namespace otdr {

// Why a trace cannot go to `tracePath` for a run on `portName` that sends
// `firmwarePath` (empty for a language pack): it is the firmware file, which
// the trace would overwrite, or the port's device, which would receive the
// trace as data; "-" is not a file. The line to show; nothing when the
// trace may go there.
std::optional<std::string> refuseTraceTarget(const std::string& tracePath,
                                             const std::string& portName,
                                             const std::string& firmwarePath);

}  // namespace otdr
