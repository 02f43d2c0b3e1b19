#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "CellFontPlan.h"
#include "Drawings.h"
#include "GlyphSetPlan.h"
#include "Letters.h"
#include "TextUsage.h"

namespace otdr {

struct SourcePaths {
    std::filesystem::path sources;  // glyphs/, compose.txt, fonts.txt, unifont/
    std::filesystem::path texts;    // <language>/*.txt; may be missing
};

// Everything the tables are generated from, checked. Text encoders look up
// cells, icons and glyph codes here.
struct LanguageSources {
    Drawings drawings;
    Letters letters;
    UsageByLanguage usage;
    std::vector<CellFontPlan> fonts;
    GlyphSetPlan chinese;
    GlyphSetPlan korean;

    const CellFontPlan* font(std::string_view name) const;
    const DrawnIcon* icon(std::string_view name) const;
};

std::optional<Diagnostic> loadLanguageSources(const SourcePaths& paths, LanguageSources& sources);

}  // namespace otdr
