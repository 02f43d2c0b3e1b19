/*
 * Maps font and glyph-set ids to the generated constant tables; the base font and the Chinese
 * glyphs serve every value that no case matches.
 */
#include "FontTables.h"

#include "FontTableData.h"

namespace otdr {

const CellFont& cellFont(FontId font) {
    switch (font) {
        case FontId::German:
            return fontdata::kGermanFont;
        case FontId::French:
            return fontdata::kFrenchFont;
        case FontId::Spanish:
            return fontdata::kSpanishFont;
        case FontId::Portuguese:
            return fontdata::kPortugueseFont;
        case FontId::Italian:
            return fontdata::kItalianFont;
        case FontId::Russian:
            return fontdata::kRussianFont;
        case FontId::Vietnamese:
            return fontdata::kVietnameseFont;
        case FontId::Base:
            // Base, like any value outside the listed cases, falls through to the base font below.
            break;
    }
    return fontdata::kBaseFont;
}

const GlyphSet& glyphSet(GlyphSetId set) {
    return set == GlyphSetId::Korean ? fontdata::kKoreanGlyphs : fontdata::kChineseGlyphs;
}

}  // namespace otdr
