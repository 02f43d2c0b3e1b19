#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "SourceLocation.h"

namespace otdr {

// "const <type> <name> = {{ 0x.., ... }};" for a std::array of bytes.
void writeByteArray(std::ostringstream& out, const std::string& type, const std::string& name,
                    const std::vector<std::uint8_t>& bytes);

// Writes the file unless it already holds exactly this content, so that
// nothing recompiles needlessly.
std::optional<Diagnostic> writeGeneratedFile(const std::filesystem::path& output,
                                             const std::string& content);

}  // namespace otdr
