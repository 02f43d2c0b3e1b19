#pragma once

#include <map>
#include <optional>

#include "Drawings.h"

namespace otdr {

// Every letter a cell font may hold, drawn or composed, with where it was
// defined.
using Letters = std::map<char32_t, DrawnLetter>;

// Starts from the drawn letters and adds those of a composition file, one per
// line, in order:
//   é = e + acute      a letter and the marks placed on it, left to right
//   А = A              the same drawing under another letter
std::optional<Diagnostic> composeLetters(const SourceFile& file, const Drawings& drawings,
                                         Letters& letters);

// Puts an "above" mark one empty row over the ink beneath it, or right on it
// when there is no room for that row; a "fixed" mark is simply added.
std::optional<Glyph> placeMark(const Glyph& base, const DrawnMark& mark);

}  // namespace otdr
