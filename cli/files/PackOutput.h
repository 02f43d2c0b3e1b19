#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace otdr {

// Writes the pack to the file named by --output, or to standard output for
// "-" unless that is a terminal; a FIFO that nobody reads yet is waited on,
// which standard error is told. Nothing on success, else the line to show.
std::optional<std::string> writePackOutput(const std::string& output,
                                           std::span<const std::uint8_t> bytes);

}  // namespace otdr
