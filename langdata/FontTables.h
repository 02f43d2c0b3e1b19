#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace otdr {

inline constexpr std::size_t kCellFontBytes = 4096;   // 256 cells x 16 bytes
inline constexpr std::size_t kGlyphSetBytes = 40960;  // 1024 entries x 40 bytes

using CellFont = std::array<std::uint8_t, kCellFontBytes>;
using GlyphSet = std::array<std::uint8_t, kGlyphSetBytes>;

// Base serves the Chinese and Korean packs; every other font the pack of its
// language.
enum class FontId { Base, German, French, Spanish, Portuguese, Italian, Russian, Vietnamese };
enum class GlyphSetId { Chinese, Korean };

// Constant tables that live as long as the program.
const CellFont& cellFont(FontId font);
const GlyphSet& glyphSet(GlyphSetId set);

}  // namespace otdr
