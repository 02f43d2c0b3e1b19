#pragma once

#include <chrono>
#include <cstdio>

namespace otdr {

// The traces open in this process, so that an interrupt that ends it at
// once can close each with a line of its own. Up to a fixed number are
// watched; a trace beyond them simply gets no closing line.
int watchTraceForInterrupt(std::FILE* file, std::chrono::steady_clock::time_point start);
void unwatchTrace(int slot);

// Async-signal-safe: one write per watched trace.
void closeTracesOnInterrupt() noexcept;

}  // namespace otdr
