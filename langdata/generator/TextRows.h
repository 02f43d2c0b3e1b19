#pragma once

#include <optional>
#include <string>
#include <vector>

#include "SourceFile.h"

namespace otdr {

// One numbered row of a text file: "043 Schnelltest", or a quoted text when
// leading or trailing spaces count: "012 \"Datei löschen    \"".
struct TextRow {
    int number = 0;
    std::string text;  // UTF-8 with {Name} tokens, quotes removed
    SourceLocation where;
};

// Reads the rows of a file in ascending order; comment lines are skipped.
std::optional<Diagnostic> parseTextRows(const SourceFile& file, std::vector<TextRow>& rows);

// A file that must hold exactly rows 0 to count-1.
std::optional<Diagnostic> checkCompleteRows(const SourceFile& file,
                                            const std::vector<TextRow>& rows, int count);

}  // namespace otdr
