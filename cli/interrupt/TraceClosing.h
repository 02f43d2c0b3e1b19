#pragma once

#include <cstddef>
#include <cstdint>

namespace otdr {

// Room enough for the closing line of an interrupted trace.
inline constexpr std::size_t kTraceClosingBytes = 160;

// The line that ends a trace interrupted `micros` after it began, stamped
// like every other line of it. Async-signal-safe: no printf, no allocation.
std::size_t traceClosingLine(std::int64_t micros, char (&out)[kTraceClosingBytes]) noexcept;

}  // namespace otdr
