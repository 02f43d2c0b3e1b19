#pragma once

#include <filesystem>
#include <optional>

#include "LanguageSources.h"

namespace otdr {

// Writes the C++ source that defines the eight cell fonts and the two glyph
// sets declared in FontTableData.h. Leaves an unchanged file untouched so that
// nothing recompiles needlessly.
std::optional<Diagnostic> writeFontTables(const LanguageSources& sources,
                                          const std::filesystem::path& output);

}  // namespace otdr
