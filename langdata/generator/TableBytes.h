#pragma once

#include <cstdint>
#include <vector>

#include "CellFontPlan.h"
#include "GlyphSetPlan.h"

namespace otdr {

// 256 cells of 16 row bytes.
std::vector<std::uint8_t> cellFontBytes(const CellFontPlan& font);

// 1024 entries of 40 bytes: code (first byte first), six zero bytes, then 16
// rows of two bytes; unused entries stay zero.
std::vector<std::uint8_t> glyphSetBytes(const GlyphSetPlan& set);

}  // namespace otdr
