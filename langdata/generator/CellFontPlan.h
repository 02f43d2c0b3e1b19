#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Drawings.h"
#include "Letters.h"
#include "TextUsage.h"

namespace otdr {

inline constexpr int kCellCount = 256;

// The fonts the tables must hold, in the order of otdr::FontId.
inline constexpr std::array<const char*, 8> kCellFontNames = {
    "Base", "German", "French", "Spanish", "Portuguese", "Italian", "Russian", "Vietnamese"};

struct CellFontPlan {
    std::string name;
    std::string language;  // folder of the texts drawn with this font
    SourceLocation where;
    std::array<Glyph, kCellCount> cells{};
    std::array<std::optional<SourceLocation>, kCellCount> filledAt;
    std::map<char32_t, std::uint8_t> letterCells;  // ASCII included
    bool hasIcons = false;

    std::optional<std::uint8_t> cellFor(char32_t letter) const {
        const auto found = letterCells.find(letter);
        if (found == letterCells.end()) return std::nullopt;
        return found->second;
    }
};

using UsageByLanguage = std::map<std::string, TextUsage>;

struct CellFontInputs {
    const Letters& letters;
    const std::vector<DrawnIcon>& icons;
    const UsageByLanguage& usage;
};

// Reads the font list (see fonts.txt) and fills each font's cells. Fails on a
// cell filled twice, a letter without a drawing, letters that do not fit the
// free cells or leave one of them blank, and a letter the font's texts use
// but the font has no cell for.
std::optional<Diagnostic> planCellFonts(const SourceFile& file, const CellFontInputs& inputs,
                                        std::vector<CellFontPlan>& fonts);

}  // namespace otdr
