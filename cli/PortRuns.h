#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DecoratedRun.h"
#include "JsonLines.h"
#include "TerminalHost.h"

namespace otdr {

// Why these ports cannot be upgraded side by side (the same device twice,
// or too many), as the line to show; nothing when they can.
std::optional<std::string> refusePorts(const std::vector<std::string>& ports);

// One run per port, all at once, each on a thread of its own with a host
// and a request of its own (`requests` in the order of `ports`: each its
// own trace); the calling thread draws them, then prints the summary.
// Returns 0 when every run succeeded, else 1, also when a trace cannot be
// written: then no port is opened. With `json`, the runs' lines, progress
// and results go there instead, and its summary instead of the table;
// messages and hints stay on standard error, as lines.
int runOnPorts(const std::vector<std::string>& ports, const TerminalHost::Choices& choices,
               const WorkerRun& run, const std::vector<RunRequest>& requests,
               JsonLines* json = nullptr);

}  // namespace otdr
