#pragma once

#include <array>
#include <cstdint>

#include "FontTables.h"

namespace otdr::test {

// The icons and line symbols as the instrument knows them: left cell in the
// single-byte fonts, code in the glyph sets (0 for none).
struct IconContract {
    const char* name;
    std::uint8_t leftCell;
    std::uint16_t glyphCode;
};

extern const std::array<IconContract, 22> kIconContracts;

inline constexpr std::array<FontId, 7> kFontsWithIcons = {
    FontId::German,  FontId::French,  FontId::Spanish,   FontId::Portuguese,
    FontId::Italian, FontId::Russian, FontId::Vietnamese};

inline constexpr std::array<FontId, 8> kAllFonts = {
    FontId::Base,       FontId::German,  FontId::French,  FontId::Spanish,
    FontId::Portuguese, FontId::Italian, FontId::Russian, FontId::Vietnamese};

inline constexpr std::size_t kCellBytes = 16;

inline std::uint8_t cellRow(const CellFont& font, unsigned cell, int row) {
    return font[cell * kCellBytes + static_cast<std::size_t>(row)];
}

inline bool cellIsBlank(const CellFont& font, unsigned cell) {
    for (int row = 0; row < 16; ++row) {
        if (cellRow(font, cell, row) != 0) return false;
    }
    return true;
}

}  // namespace otdr::test
