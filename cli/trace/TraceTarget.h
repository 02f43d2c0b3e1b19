#pragma once

#include <optional>
#include <string>

namespace otdr {

// Why a trace cannot go to `tracePath` for a run on `portName` that sends
// `firmwarePath` (empty for a language pack): it is the firmware file, which
// the trace would overwrite, or the port's device or on Windows a name that
// opens a device (another port), which would receive the trace as data; "-"
// is not a file. The line to show; nothing when the
// trace may go there.
std::optional<std::string> refuseTraceTarget(const std::string& tracePath,
                                             const std::string& portName,
                                             const std::string& firmwarePath);

// "Error: Cannot write trace <path>: <reason>", for a trace refused before
// the port is touched.
std::string cannotWriteTrace(const std::string& path, const std::string& reason);

}  // namespace otdr
