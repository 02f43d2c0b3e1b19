#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "SourceLocation.h"
#include "TextTablePlan.h"

namespace otdr {

// Writes the C++ source that defines the text tables and the index declared
// in TextTableData.h; tables with the same bytes are written once. Leaves an
// unchanged file untouched.
std::optional<Diagnostic> writeTextTables(const std::vector<TextTable>& tables,
                                          const std::filesystem::path& output);

}  // namespace otdr
