#pragma once

#include <cstddef>

namespace otdr {

// Writes straight to standard output, past any buffer, in one call as far
// as the system allows. Async-signal-safe.
void writeStandardOutput(const char* text, std::size_t length) noexcept;

}  // namespace otdr
