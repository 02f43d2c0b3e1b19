/*
 * Parses numbered text files into rows, and checks that a file holds an exact run of row numbers.
 * parseTextRows turns each non-comment line into a TextRow with its number, its unquoted text and
 * its 1-based line location, and it demands rising numbers. checkCompleteRows relies on that
 * order: it finds the first gap by comparing each row's number with its index.
 */
#include "TextRows.h"

#include <algorithm>
#include <cctype>

namespace otdr {
namespace {

constexpr std::size_t kNumberDigits = 3;

bool isRowNumber(const std::string& line) {
    // A line needs three digits, a space and at least one more character, so "043 " with no text
    // is rejected while "043 x" passes.
    if (line.size() < kNumberDigits + 2 || line[kNumberDigits] != ' ') return false;
    for (std::size_t i = 0; i < kNumberDigits; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    }
    return true;
}

std::string unquoted(const std::string& text) {
    // Only a pair of enclosing quotes is removed, which keeps inner and edge spaces; a lone quote
    // stays as text.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

std::string rowName(int number) {
    std::string digits = std::to_string(number);
    // Pads to three digits, so 7 gives "007"; a longer number such as 1000 is kept whole.
    return std::string(kNumberDigits - std::min(kNumberDigits, digits.size()), '0') + digits;
}

}  // namespace

std::optional<Diagnostic> parseTextRows(const SourceFile& file, std::vector<TextRow>& rows) {
    rows.clear();
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const std::string& line = file.lines[i];
        if (isCommentOrBlank(line)) continue;
        const auto where = file.at(static_cast<int>(i) + 1);
        if (!isRowNumber(line)) {
            return Diagnostic{where, "expected a three-digit row number, a space and the text"};
        }
        const int number = std::stoi(line.substr(0, kNumberDigits));
        // Equal numbers fail here too, so both duplicates and out-of-order rows stop the parse.
        if (!rows.empty() && number <= rows.back().number) {
            return Diagnostic{where, "row " + rowName(number) + " comes after row " +
                                         rowName(rows.back().number)};
        }
        rows.push_back({number, unquoted(line.substr(kNumberDigits + 1)), where});
    }
    return std::nullopt;
}

std::optional<Diagnostic> checkCompleteRows(const SourceFile& file,
                                            const std::vector<TextRow>& rows, int count) {
    for (int n = 0; n < count; ++n) {
        const auto index = static_cast<std::size_t>(n);
        // The rows ran out before count. For example, with 39 needed and rows 0 to 37 given, row
        // 038 is reported at the file's last line.
        if (index == rows.size()) {
            return Diagnostic{
                file.at(static_cast<int>(file.lines.size())),
                "row " + rowName(n) + " is missing; " + std::to_string(count) + " rows are needed"};
        }
        // Because the rows are strictly rising, the first index whose number differs marks the
        // missing row.
        if (rows[index].number != n) {
            return Diagnostic{rows[index].where, "row " + rowName(n) + " is missing before row " +
                                                     rowName(rows[index].number)};
        }
    }
    if (rows.size() > static_cast<std::size_t>(count)) {
        return Diagnostic{rows[static_cast<std::size_t>(count)].where,
                          "only " + std::to_string(count) + " rows are allowed"};
    }
    return std::nullopt;
}

}  // namespace otdr
