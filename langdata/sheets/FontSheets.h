#pragma once

#include <string>

#include "FontTables.h"
#include "PngWriter.h"

namespace otdr {

// All 256 cells on a 16 x 16 grid with hex row and column labels.
GreyImage cellFontSheet(const CellFont& font, const std::string& title);

// The used entries in entry order, each with its code beneath it.
GreyImage glyphSetSheet(const GlyphSet& set, const std::string& title);

}  // namespace otdr
