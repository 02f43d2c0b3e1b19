/*
 * Builds the letter map: it copies the drawn letters, then adds one composed letter per data line
 * of a composition file, each made from an earlier letter plus marks applied in order. placeMark
 * does the placing: a fixed mark is ORed in as drawn, while an above mark is shifted up or down
 * until its lowest ink sits one empty row above the base ink in the mark's columns widened by one
 * on each side, or directly on that ink when the empty row would push it off the top. Because the
 * map grows line by line, a line can only build on letters drawn or composed above it.
 */
#include "Letters.h"

#include "Utf8.h"

namespace otdr {
namespace {

// The first and last inked rows of a glyph and the OR of all its row masks; a blank glyph keeps
// top at kGlyphRows and bottom at -1.
struct InkExtent {
    int top = kGlyphRows;
    int bottom = -1;
    std::uint16_t columns = 0;
};

InkExtent inkExtent(const Glyph& glyph) {
    InkExtent extent;
    for (int y = 0; y < kGlyphRows; ++y) {
        const auto row = glyph.rows[static_cast<std::size_t>(y)];
        if (row == 0) continue;
        if (extent.top == kGlyphRows) extent.top = y;
        extent.bottom = y;
        extent.columns |= row;
    }
    return extent;
}

// Returns the first row whose ink meets any of the given column bits, or kGlyphRows when none
// does, which lets a mark over empty columns drop to the bottom.
int topInkWithin(const Glyph& glyph, std::uint16_t columns) {
    for (int y = 0; y < kGlyphRows; ++y) {
        if (glyph.rows[static_cast<std::size_t>(y)] & columns) return y;
    }
    return kGlyphRows;
}

// Copies base and ORs mark row y into row y + shift; a negative shift moves the mark up, and rows
// pushed past the top or bottom are dropped.
Glyph shiftedOnto(const Glyph& base, const Glyph& mark, int shift) {
    Glyph out = base;
    for (int y = 0; y < kGlyphRows; ++y) {
        const int target = y + shift;
        if (target >= 0 && target < kGlyphRows) {
            out.rows[static_cast<std::size_t>(target)] |= mark.rows[static_cast<std::size_t>(y)];
        }
    }
    return out;
}

// Only a word that decodes to exactly one code point counts; invalid UTF-8 or several letters give
// nothing.
std::optional<char32_t> singleLetter(const std::string& word) {
    const auto text = decodeUtf8(word);
    if (!text || text->size() != 1) return std::nullopt;
    return (*text)[0];
}

std::optional<Diagnostic> composeLine(const SourceFile& file, int lineNumber,
                                      const Drawings& drawings, Letters& letters) {
    const auto where = file.at(lineNumber);
    const auto words = splitWords(file.lines[static_cast<std::size_t>(lineNumber - 1)]);
    // An odd count of at least three words guarantees that every separator is followed by a mark
    // word, so words[i + 1] in the loop is always in range; "é = e + acute" is five words.
    const bool shapeOk = words.size() >= 3 && words.size() % 2 == 1 && words[1] == "=";
    const auto letter = shapeOk ? singleLetter(words[0]) : std::nullopt;
    const auto base = shapeOk ? singleLetter(words[2]) : std::nullopt;
    if (!letter || !base) return Diagnostic{where, "expected: <letter> = <letter> [+ <mark>]..."};
    // A letter may be defined once only, and that includes a letter that is already drawn.
    if (letters.count(*letter)) {
        return Diagnostic{where, describeLetter(*letter) + " is already defined"};
    }
    const auto found = letters.find(*base);
    if (found == letters.end()) {
        return Diagnostic{where, describeLetter(*base) + " is neither drawn nor composed above"};
    }
    // Marks go on in the order written, each placed over the result of the previous ones, so a
    // second above mark stacks over the first.
    Glyph glyph = found->second.glyph;
    for (std::size_t i = 3; i < words.size(); i += 2) {
        const auto mark = drawings.marks.find(words[i + 1]);
        if (words[i] != "+" || mark == drawings.marks.end()) {
            return Diagnostic{where, "no mark named '" + words[i + 1] + "'"};
        }
        const auto placed = placeMark(glyph, mark->second);
        if (!placed) {
            return Diagnostic{
                where, "mark '" + words[i + 1] + "' does not fit above " + describeLetter(*base)};
        }
        glyph = *placed;
    }
    letters.emplace(*letter, DrawnLetter{glyph, where});
    return std::nullopt;
}

}  // namespace

std::optional<Glyph> placeMark(const Glyph& base, const DrawnMark& mark) {
    if (mark.placement == MarkPlacement::Fixed) return shiftedOnto(base, mark.glyph, 0);
    const InkExtent extent = inkExtent(mark.glyph);
    // A mark without ink leaves the base unchanged.
    if (extent.bottom < 0) return base;
    // Ink that touches the mark only at a corner still reads as touching.
    const auto near =
        static_cast<std::uint16_t>(extent.columns | extent.columns << 1 | extent.columns >> 1);
    const int beneath = topInkWithin(base, near);
    // Worked case: mark ink in rows 2-4 and base ink beginning at row 3. With gap 1 the shift is
    // 3-1-1-4 = -3, which puts the mark's top at -1, so it is refused. With gap 0 the shift is -2,
    // the mark takes rows 0-2 directly on row 3. If beneath were 2, both tries fail and nullopt
    // follows.
    for (const int gap : {1, 0}) {
        const int shift = beneath - 1 - gap - extent.bottom;
        if (extent.top + shift >= 0) return shiftedOnto(base, mark.glyph, shift);
    }
    return std::nullopt;
}

std::optional<Diagnostic> composeLetters(const SourceFile& file, const Drawings& drawings,
                                         Letters& letters) {
    // The map is replaced, not extended: whatever letters held before is lost.
    letters = drawings.letters;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        if (isCommentOrBlank(file.lines[i])) continue;
        if (auto problem = composeLine(file, static_cast<int>(i) + 1, drawings, letters)) {
            return problem;
        }
    }
    return std::nullopt;
}

}  // namespace otdr
