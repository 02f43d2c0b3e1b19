#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "SourceLocation.h"

namespace otdr {

// The characters beyond ASCII that the texts of one language use, each with
// the place of its first use.
using TextUsage = std::map<char32_t, SourceLocation>;

// Reads every <textsDir>/<language>/*.txt in name order, skipping comment
// lines and {Name} tokens. A missing folder uses nothing.
std::optional<Diagnostic> scanTextUsage(const std::filesystem::path& textsDir,
                                        const std::string& language, TextUsage& usage);

}  // namespace otdr
