#pragma once

// The tables themselves, defined in the source that otdr_langdata_gen writes.

#include "FontTables.h"

namespace otdr::fontdata {

extern const CellFont kBaseFont;
extern const CellFont kGermanFont;
extern const CellFont kFrenchFont;
extern const CellFont kSpanishFont;
extern const CellFont kPortugueseFont;
extern const CellFont kItalianFont;
extern const CellFont kRussianFont;
extern const CellFont kVietnameseFont;
extern const GlyphSet kChineseGlyphs;
extern const GlyphSet kKoreanGlyphs;

}  // namespace otdr::fontdata
