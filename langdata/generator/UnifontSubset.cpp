/*
 * Reads a Unifont-style hex subset into SubsetGlyph records and appends them to the caller's
 * vector. Each line is a hex code point, a colon and exactly 64 hex digits. The digits are split
 * into 4-digit groups, and each group becomes one 16-bit row of a wide glyph. A malformed line or
 * a repeated code point stops the parse at that line.
 */
#include "UnifontSubset.h"

#include <set>

#include "Utf8.h"

namespace otdr {
namespace {

constexpr std::size_t kWideDigits = 64;

std::optional<unsigned> hexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return std::nullopt;
}

std::optional<unsigned> hexValue(const std::string& digits) {
    // At most eight digits, so the value fits in a 32-bit unsigned; upper and lower case are both
    // accepted.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    unsigned value = 0;
    for (const char c : digits) {
        const auto digit = hexDigit(c);
        if (!digit) return std::nullopt;
        value = value * 16 + *digit;
    }
    return value;
}

std::optional<Glyph> wideGlyph(const std::string& digits) {
    if (digits.size() != kWideDigits) return std::nullopt;
    Glyph glyph;
    glyph.width = kWideWidth;
    for (int y = 0; y < kGlyphRows; ++y) {
        // Row y comes from digits 4y to 4y+3; for example, "8001" gives the row value 0x8001.
        const auto row = hexValue(digits.substr(static_cast<std::size_t>(y) * 4, 4));
        if (!row) return std::nullopt;
        glyph.rows[static_cast<std::size_t>(y)] = static_cast<std::uint16_t>(*row);
    }
    return glyph;
}

}  // namespace

std::optional<Diagnostic> parseUnifontSubset(const SourceFile& file,
                                             std::vector<SubsetGlyph>& glyphs) {
    std::set<char32_t> seen;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const std::string& line = file.lines[i];
        if (isCommentOrBlank(line)) continue;
        const auto where = file.at(static_cast<int>(i) + 1);
        const auto colon = line.find(':');
        const auto character = hexValue(line.substr(0, colon));
        // Without a colon the whole line is read as a code point, and the colon test then rejects
        // the line either way.
        if (colon == std::string::npos || !character) {
            return Diagnostic{where, "expected <code point>:<bitmap digits>"};
        }
        const auto digits = line.substr(colon + 1);
        const auto glyph = wideGlyph(digits);
        if (!glyph) {
            return Diagnostic{where, "the bitmap has " + std::to_string(digits.size()) +
                                         " hex digits, expected 64 (16 x 16 pixels)"};
        }
        // The set spans the whole file, so the second occurrence of a code point is reported at
        // its own line.
        if (!seen.insert(*character).second) {
            return Diagnostic{where, describeLetter(*character) + " appears twice"};
        }
        glyphs.push_back({*character, *glyph, where});
    }
    return std::nullopt;
}

}  // namespace otdr
