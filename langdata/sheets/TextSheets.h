#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "FontTables.h"
#include "PngWriter.h"
#include "TextTables.h"

namespace otdr {

// How a pack draws the bytes of its texts: every byte as a cell of its font,
// or, with a glyph set, 0x20-0x7E as cells and 2-byte codes as glyphs.
struct PackFonts {
    const CellFont* font = nullptr;
    const GlyphSet* glyphs = nullptr;
};

struct PackTexts {
    std::string title;
    PackFonts fonts;
    const HelpPages* englishHelp = nullptr;
    const HelpPages* secondHelp = nullptr;
    std::span<const std::uint8_t> englishMenu;
    std::span<const std::uint8_t> secondMenu;
};

// Both help pages and both menu tables of a pack, drawn line by line the way
// the instrument draws them; the grey field of each line is the room its
// bytes may take. A line break shows as a grey bar, a code without a glyph
// as a hatched square.
GreyImage textSheet(const PackTexts& texts);

}  // namespace otdr
