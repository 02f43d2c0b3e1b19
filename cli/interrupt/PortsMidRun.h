#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace otdr {

// The ports of the command line's parallel runs, for the one interrupt
// line. A fixed table, filled before any run starts and read by a signal or
// console control handler, which may neither allocate nor take a lock.
inline constexpr std::size_t kMaxParallelPorts = 32;

// Before any run starts; at most kMaxParallelPorts names are kept.
void nameParallelPorts(const std::vector<std::string>& ports);
void markRunStarted(std::size_t index) noexcept;
void markRunEnded(std::size_t index) noexcept;

// Room enough for the interrupt line with every port named.
inline constexpr std::size_t kInterruptLineBytes = 8192;

// The interrupt line of parallel runs, naming the ports whose runs are
// going on; 0 when no parallel runs were named. Async-signal-safe.
std::size_t parallelInterruptLine(char* out, std::size_t size) noexcept;

}  // namespace otdr
