/*
 * Checks and reshapes a menu table's rows before encoding. Overrides replace rows by number, the
 * layout, lambda and language checks compare particular rows with fixed texts, and rowsOfVersion
 * drops the rows an older version lacks. Because row n sits at index n, every row constant indexes
 * the vector directly; callers must pass a non-empty table that reaches kLayoutFirstRow and
 * kWavelengthRow.
 */
#include "MenuRows.h"

#include <string>

#include "TextLimits.h"

namespace otdr {
namespace {

constexpr const char* kLayoutFirstStart = "{IconLeft}";
constexpr const char* kEmptyRow = "{Empty}";
constexpr const char* kEnglishLanguagePrefixes[] = {"Lang./", "Lang/"};
constexpr const char* kSecondLanguageSuffix = "/Lang.";

// rfind starting at position 0 can only match at the very start.
bool startsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

// The size test keeps the compare position from wrapping below zero when end is longer than text.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Version 101 drops kQuickRow and every row from kFirstNewRow102 on; version 100 additionally
// drops kLengthUnitsRow and the rows kFirstUnitRow through kLastUnitRow. Any other version keeps
// all rows.
bool keptInVersion(int row, int version) {
    if (version <= 101 && (row == kQuickRow || row >= kFirstNewRow102)) return false;
    if (version == 100 &&
        (row == kLengthUnitsRow || (row >= kFirstUnitRow && row <= kLastUnitRow))) {
        return false;
    }
    return true;
}

}  // namespace

// Overrides apply in order, so a later override of the same number wins. The whole TextRow is
// copied, so diagnostics then point at the override file.
std::optional<Diagnostic> applyOverrides(const std::vector<TextRow>& overrides, MenuRows& rows) {
    for (const auto& row : overrides) {
        if (row.number >= static_cast<int>(rows.size())) {
            return Diagnostic{row.where, "the menu table has no row " + std::to_string(row.number)};
        }
        rows[static_cast<std::size_t>(row.number)] = row;
    }
    return std::nullopt;
}

// Layout::None passes unchecked. Second requires both a first row not starting with {IconLeft} and
// a last row exactly "{Empty}".
std::optional<Diagnostic> checkLayout(const MenuRows& rows, Layout layout) {
    const TextRow& start = rows[kLayoutFirstRow];
    const bool first = startsWith(start.text, kLayoutFirstStart);
    if (layout == Layout::First && !first) {
        return Diagnostic{start.where,
                          "packs.txt names the first layout of rows 190-230, which "
                          "starts with {IconLeft} @ {IconRight}"};
    }
    if (layout == Layout::Second && (first || rows.back().text != kEmptyRow)) {
        return Diagnostic{start.where,
                          "packs.txt names the second layout of rows 190-230, which "
                          "starts with Mod and leaves row 230 {Empty}"};
    }
    return std::nullopt;
}

// Only the text changes; the row keeps its number and location.
void useLambdaRow(MenuRows& rows) { rows[kWavelengthRow].text = kLambdaRowText; }

std::optional<Diagnostic> checkLambdaRow(const MenuRows& rows) {
    const TextRow& row = rows[kWavelengthRow];
    if (row.text == kLambdaRowText) return std::nullopt;
    return Diagnostic{row.where, std::string("a pack without glyph codes writes row 155 as \"") +
                                     kLambdaRowText + "\""};
}

// Example: "Deutsch/Lang." gives the word "Deutsch", so the English row must be "Lang./Deutsch" or
// "Lang/Deutsch". A row of just "/Lang." is refused because its word would be empty.
std::optional<Diagnostic> checkLanguageRows(const TextRow& english, const TextRow& second) {
    if (!endsWith(second.text, kSecondLanguageSuffix) ||
        second.text.size() == std::string(kSecondLanguageSuffix).size()) {
        return Diagnostic{second.where, "the language row reads <word>/Lang."};
    }
    const std::string word =
        second.text.substr(0, second.text.size() - std::string(kSecondLanguageSuffix).size());
    for (const char* prefix : kEnglishLanguagePrefixes) {
        if (english.text == prefix + word) return std::nullopt;
    }
    return Diagnostic{english.where, "the English language row must read Lang./" + word +
                                         ", the word of " + second.where.file + ":" +
                                         std::to_string(second.where.line)};
}

// Kept rows retain their own number fields; only their positions in the returned vector move up
// past the dropped rows.
std::vector<TextRow> rowsOfVersion(const MenuRows& rows, int version) {
    std::vector<TextRow> kept;
    for (const auto& row : rows) {
        if (keptInVersion(row.number, version)) kept.push_back(row);
    }
    return kept;
}

}  // namespace otdr
