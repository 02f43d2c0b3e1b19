#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Glyph.h"
#include "SourceFile.h"

namespace otdr {

struct DrawnLetter {
    Glyph glyph;
    SourceLocation where;
};

// An "above" mark moves to sit over whatever it is put on; a "fixed" one
// stays where it is drawn.
enum class MarkPlacement { Above, Fixed };

struct DrawnMark {
    Glyph glyph;
    MarkPlacement placement = MarkPlacement::Fixed;
    SourceLocation where;
};

struct DrawnIcon {
    std::string name;
    std::uint8_t leftCell = 0;               // the right half is in the next cell
    std::optional<std::uint16_t> glyphCode;  // none: the glyph sets do not carry it
    Glyph glyph;
    SourceLocation where;
};

struct Drawings {
    std::map<char32_t, DrawnLetter> letters;
    std::map<std::string, DrawnMark> marks;
    std::vector<DrawnIcon> icons;
};

// Adds the drawings of one file: blocks of a header line and 16 rows of '#'
// (ink) and '.' (background):
//   glyph <letter>                  8 columns
//   mark <name> above|fixed         8 columns
//   icon <name> <left cell> <code>  16 columns; code "-" for none
std::optional<Diagnostic> parseDrawings(const SourceFile& file, Drawings& drawings);

}  // namespace otdr
