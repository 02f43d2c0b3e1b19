#pragma once

#include <optional>
#include <vector>

#include "Glyph.h"
#include "SourceFile.h"

namespace otdr {

struct SubsetGlyph {
    char32_t character = 0;
    Glyph glyph;
    SourceLocation where;
};

// Reads a Unifont .hex file ("4E00:" and 64 hex digits per line, '#'
// comments). Every glyph must be 16 pixels wide and appear once.
std::optional<Diagnostic> parseUnifontSubset(const SourceFile& file,
                                             std::vector<SubsetGlyph>& glyphs);

}  // namespace otdr
