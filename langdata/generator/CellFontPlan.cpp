/*
 * Reads a font plan file line by line and builds one CellFontPlan per font, stopping at the first
 * problem with a Diagnostic that names a source line. A 'font' line starts a new FontBuilder; the
 * lines after it fill cells directly, with ASCII, icons or letters at a hex cell, or through a
 * queue of free cells that 'cells' lines extend and 'fill' and 'fill-used' lines take from in
 * order. At the next 'font' line or the end of the file, finishFont checks the plan against the
 * letters its language's texts use and against the free queue, and only then moves it into the
 * output. Last, every name in kCellFontNames must have been planned.
 */
#include "CellFontPlan.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "Utf8.h"

namespace otdr {
namespace {

constexpr unsigned kFirstAscii = 0x21;
constexpr unsigned kLastAscii = 0x7E;
constexpr unsigned kDelete = 0x7F;

std::string hexCell(unsigned cell) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", cell);
    return text;
}

std::string placeText(const SourceLocation& where) {
    return where.file + ":" + std::to_string(where.line);
}

// Parsing state of one font while its lines are read.
struct FontBuilder {
    CellFontPlan plan;
    // Cells listed by 'cells' lines and not yet taken, in the order they were listed.
    std::deque<unsigned> freeCells;
    SourceLocation lastFill;  // the line that last took free cells
};

std::optional<Diagnostic> fillCell(CellFontPlan& plan, unsigned cell, const Glyph& glyph,
                                   const SourceLocation& where) {
    // Cells up to 0x20, 0x7F and anything past the font are never filled; a free range that
    // includes one fails only when a letter reaches it.
    if (cell <= 0x20 || cell == kDelete || cell >= kCellCount) {
        return Diagnostic{where, "cell " + hexCell(cell) + " must stay blank"};
    }
    // filledAt records where each cell was filled, so a second fill names the earlier line.
    if (const auto& earlier = plan.filledAt[cell]) {
        return Diagnostic{where, "cell " + hexCell(cell) + " of the " + plan.name +
                                     " font is already filled at " + placeText(*earlier)};
    }
    plan.cells[cell] = glyph;
    plan.filledAt[cell] = where;
    return std::nullopt;
}

std::optional<Diagnostic> fillLetter(CellFontPlan& plan, unsigned cell, char32_t letter,
                                     const Letters& letters, const SourceLocation& where) {
    const auto found = letters.find(letter);
    if (found == letters.end()) {
        return Diagnostic{where, "no drawing or composition for " + describeLetter(letter)};
    }
    // A letter keeps one cell per font, so a second placement fails even at a different cell.
    if (plan.letterCells.count(letter)) {
        return Diagnostic{
            where, describeLetter(letter) + " already has a cell in the " + plan.name + " font"};
    }
    if (auto problem = fillCell(plan, cell, found->second.glyph, where)) return problem;
    plan.letterCells[letter] = static_cast<std::uint8_t>(cell);
    return std::nullopt;
}

std::optional<Diagnostic> fillAscii(CellFontPlan& plan, const Letters& letters,
                                    const SourceLocation& where) {
    // Each printable ASCII code takes its own letter, e.g. cell 0x41 takes 'A', so all 94 need
    // drawings.
    for (unsigned cell = kFirstAscii; cell <= kLastAscii; ++cell) {
        if (auto problem = fillLetter(plan, cell, cell, letters, where)) return problem;
    }
    return std::nullopt;
}

// Each row's chosen byte becomes the high byte of the cell's 16-bit row, and the low byte stays
// clear.
Glyph halfOf(const Glyph& icon, bool right) {
    Glyph cell;
    for (int y = 0; y < kGlyphRows; ++y) {
        const auto half = right ? icon.rightByte(y) : icon.leftByte(y);
        cell.rows[static_cast<std::size_t>(y)] = static_cast<std::uint16_t>(half << 8);
    }
    return cell;
}

std::optional<Diagnostic> fillIcons(CellFontPlan& plan, const std::vector<DrawnIcon>& icons) {
    // Set before any cell is filled, so it stays set even when the list is empty or an icon fails.
    plan.hasIcons = true;
    for (const auto& icon : icons) {
        for (const bool right : {false, true}) {
            // Each icon takes two neighbouring cells: its left half at leftCell, its right half at
            // the next.
            const unsigned cell = icon.leftCell + (right ? 1u : 0u);
            if (auto problem = fillCell(plan, cell, halfOf(icon.glyph, right), icon.where)) {
                return problem;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::u32string> lettersOf(const std::vector<std::string>& words, std::size_t from) {
    std::u32string letters;
    for (std::size_t i = from; i < words.size(); ++i) {
        const auto text = decodeUtf8(words[i]);
        // Each word must decode to exactly one code point; a two-letter word or bad UTF-8 rejects
        // the whole line.
        if (!text || text->size() != 1) return std::nullopt;
        letters += *text;
    }
    return letters;
}

std::optional<Diagnostic> addFreeCells(FontBuilder& font, const std::vector<std::string>& words,
                                       const SourceLocation& where) {
    for (std::size_t i = 1; i < words.size(); ++i) {
        const auto dash = words[i].find('-');
        const auto first = parseHex(words[i].substr(0, dash));
        // A word without a dash is a single cell, so '0xC0' adds one cell and '0xBD-0xD1' adds 21.
        const auto last = dash == std::string::npos ? first : parseHex(words[i].substr(dash + 1));
        if (!first || !last || *first > *last || *last >= kCellCount) {
            return Diagnostic{where,
                              "expected a cell range like 0xBD-0xD1, found '" + words[i] + "'"};
        }
        for (unsigned cell = *first; cell <= *last; ++cell) font.freeCells.push_back(cell);
    }
    return std::nullopt;
}

std::optional<Diagnostic> fillFree(FontBuilder& font, const std::u32string& letters,
                                   const CellFontInputs& inputs, const SourceLocation& where) {
    for (const char32_t letter : letters) {
        // Letters take the front of the queue one at a time, so an earlier 'cells' line is used up
        // before a later one.
        if (font.freeCells.empty()) return Diagnostic{where, "no free cell left"};
        const unsigned cell = font.freeCells.front();
        font.freeCells.pop_front();
        if (auto problem = fillLetter(font.plan, cell, letter, inputs.letters, where)) {
            return problem;
        }
    }
    return std::nullopt;
}

std::optional<Diagnostic> fillUsed(FontBuilder& font, const std::string& language,
                                   const std::u32string& candidates, const CellFontInputs& inputs,
                                   const SourceLocation& where) {
    const auto usage = inputs.usage.find(language);
    std::u32string used;
    for (const char32_t letter : candidates) {
        // Candidates keep their listed order; a language with no usage entry keeps none and fills
        // nothing.
        if (usage != inputs.usage.end() && usage->second.count(letter)) used += letter;
    }
    // With 5 cells free and 7 letters used, used[5], the sixth, is the first left out and is named
    // with its place of use; its usage entry exists here because used is not empty.
    if (used.size() > font.freeCells.size()) {
        const char32_t firstLeftOut = used[font.freeCells.size()];
        return Diagnostic{where, "the " + language + " texts use " + std::to_string(used.size()) +
                                     " of these letters but only " +
                                     std::to_string(font.freeCells.size()) +
                                     " cells are free; the first without a cell is " +
                                     describeLetter(firstLeftOut) + ", used at " +
                                     placeText(usage->second.at(firstLeftOut))};
    }
    return fillFree(font, used, inputs, where);
}

std::optional<Diagnostic> readFontLine(FontBuilder& font, const std::vector<std::string>& words,
                                       const CellFontInputs& inputs, const SourceLocation& where) {
    const std::string& keyword = words[0];
    // 'ascii' and 'icons' count only on their own; with more words they go on to the letter and
    // hex parsing below.
    if (keyword == "ascii" && words.size() == 1) return fillAscii(font.plan, inputs.letters, where);
    if (keyword == "icons" && words.size() == 1) return fillIcons(font.plan, inputs.icons);
    // A 'cells' line also moves lastFill, so blank free cells are reported at the latest line that
    // added or took them.
    if (keyword == "cells") {
        font.lastFill = where;
        return addFreeCells(font, words, where);
    }
    const bool used = keyword == "fill-used";
    const auto letters = lettersOf(words, used ? 2 : 1);
    // lettersOf accepts an empty list, so a 'fill-used' line with no language passes it and only
    // the size check catches it.
    if (!letters || (used && words.size() < 2)) {
        return Diagnostic{where, "expected single letters separated by spaces"};
    }
    if (keyword == "fill" || used) font.lastFill = where;
    if (keyword == "fill") return fillFree(font, *letters, inputs, where);
    if (used) return fillUsed(font, words[1], *letters, inputs, where);
    // Any other keyword must be a hex cell: '0xC0 ä ö' puts ä at 0xC0 and ö at 0xC1. Such lines do
    // not move lastFill.
    const auto first = parseHex(keyword);
    if (!first) return Diagnostic{where, "unknown font line '" + keyword + "'"};
    for (std::size_t i = 0; i < letters->size(); ++i) {
        const unsigned cell = *first + static_cast<unsigned>(i);
        if (auto problem = fillLetter(font.plan, cell, (*letters)[i], inputs.letters, where)) {
            return problem;
        }
    }
    return std::nullopt;
}

// Every letter the font's texts use must have a cell, or the text cannot be
// written in the pack's encoding.
std::optional<Diagnostic> checkTextsCovered(const CellFontPlan& plan,
                                            const CellFontInputs& inputs) {
    // A language with no texts recorded needs no cells.
    const auto usage = inputs.usage.find(plan.language);
    if (usage == inputs.usage.end()) return std::nullopt;
    for (const auto& [letter, where] : usage->second) {
        // The first uncovered letter met is reported at its place of use, not at the font line.
        if (!plan.cellFor(letter)) {
            return Diagnostic{
                where, "the " + plan.name + " font has no cell for " + describeLetter(letter)};
        }
    }
    return std::nullopt;
}

// The instrument expects ink in every cell a font sets aside for its letters,
// so the free cells must come out exactly filled.
std::optional<Diagnostic> checkFreeCellsFilled(const FontBuilder& font) {
    if (font.freeCells.empty()) return std::nullopt;
    const auto blank = font.freeCells.size();
    // The report counts from the front of the queue, the first cell no letter reached.
    return Diagnostic{font.lastFill,
                      std::to_string(blank) + " free cell" + (blank == 1 ? "" : "s") + " of the " +
                          font.plan.name + " font would stay blank, from cell " +
                          hexCell(font.freeCells.front()) + " on; every free cell needs a letter"};
}

std::optional<Diagnostic> finishFont(FontBuilder& font, const CellFontInputs& inputs,
                                     std::vector<CellFontPlan>& fonts) {
    // Coverage is checked before free cells, and the plan joins fonts only when both pass.
    if (auto problem = checkTextsCovered(font.plan, inputs)) return problem;
    if (auto problem = checkFreeCellsFilled(font)) return problem;
    fonts.push_back(std::move(font.plan));
    return std::nullopt;
}

std::optional<Diagnostic> checkAllFontsPresent(const SourceFile& file,
                                               const std::vector<CellFontPlan>& fonts) {
    for (const char* name : kCellFontNames) {
        const bool present = std::any_of(fonts.begin(), fonts.end(), [&](const CellFontPlan& font) {
            return font.name == name;
        });
        if (!present) {
            // No line is to blame, so the report points at the file's last line.
            return Diagnostic{file.at(static_cast<int>(file.lines.size())),
                              std::string("no font named ") + name};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Diagnostic> planCellFonts(const SourceFile& file, const CellFontInputs& inputs,
                                        std::vector<CellFontPlan>& fonts) {
    std::optional<FontBuilder> font;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        if (isCommentOrBlank(file.lines[i])) continue;
        // Line locations are one-based.
        const auto where = file.at(static_cast<int>(i) + 1);
        const auto words = splitWords(file.lines[i]);
        if (words[0] == "font") {
            if (words.size() != 3) return Diagnostic{where, "expected: font <Name> <language>"};
            if (font) {
                // The previous font is finished before the duplicate check, so its name is
                // compared as well.
                if (auto problem = finishFont(*font, inputs, fonts)) return problem;
            }
            for (const auto& existing : fonts) {
                if (existing.name == words[1]) return Diagnostic{where, "font listed twice"};
            }
            font.emplace();
            font->plan.name = words[1];
            font->plan.language = words[2];
            font->plan.where = where;
            continue;
        }
        // Lines before the first 'font' line have no builder to go to.
        if (!font) return Diagnostic{where, "expected a 'font' line first"};
        if (auto problem = readFontLine(*font, words, inputs, where)) return problem;
    }
    // The last font has no 'font' line after it, so it is finished here.
    if (font) {
        if (auto problem = finishFont(*font, inputs, fonts)) return problem;
    }
    return checkAllFontsPresent(file, fonts);
}

}  // namespace otdr
