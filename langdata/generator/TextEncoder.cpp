/*
 * Turns UTF-8 text rows into the bytes a pack stores. forPack gives the zh and ko packs a glyph
 * set, where printable ASCII stays one byte and other letters become two-byte codes, and the other
 * packs a cell font, where each letter maps to a cell byte; it also checks that the manifest's
 * icon mode fits that choice. encode decodes the text, sends each "{Name}" token through
 * encodeToken and encodeIcon and every other letter through encodeLetter, then enforces the
 * help-line rule and the byte limit of the use. Output goes into the caller's vector, which encode
 * clears first.
 */
#include "TextEncoder.h"

#include <algorithm>
#include <cctype>

#include "TextLimits.h"
#include "Utf8.h"

namespace otdr {
namespace {

constexpr std::uint8_t kLineBreak = 0x0A;
constexpr char32_t kSpace = U' ';
constexpr char32_t kLastAscii = U'~';
constexpr const char* kEmptyRow = "{Empty}";

// The icons that the English texts of the Chinese pack's version 100 still
// write as glyph codes.
constexpr const char* kMixedModeCodeIcons[] = {"IconUp", "IconDown", "IconSetup"};

// Consulted only in Mixed mode.
bool writesCodeInMixedMode(const std::string& name) {
    return std::any_of(std::begin(kMixedModeCodeIcons), std::end(kMixedModeCodeIcons),
                       [&](const char* icon) { return name == icon; });
}

// High byte first, the same order glyphSetBytes writes codes in.
void appendCode(std::uint16_t code, std::vector<std::uint8_t>& bytes) {
    bytes.push_back(static_cast<std::uint8_t>(code >> 8));
    bytes.push_back(static_cast<std::uint8_t>(code & 0xFF));
}

// "{Name}" starting at text[at], or nothing when no token starts there.
std::optional<std::string> tokenAt(const std::u32string& text, std::size_t at) {
    // A token needs a closing brace and a non-empty name of ASCII letters and digits; "{}", "{a
    // b}" or an unclosed brace is no token, and encode then refuses the lone '{'.
    if (text[at] != U'{') return std::nullopt;
    const auto close = text.find(U'}', at);
    if (close == std::u32string::npos || close == at + 1) return std::nullopt;
    std::string name;
    for (std::size_t i = at + 1; i < close; ++i) {
        // The value is tested against 0x7F before isalnum, because isalnum is undefined for values
        // outside the unsigned char range.
        if (text[i] > 0x7F || !std::isalnum(static_cast<int>(text[i]))) return std::nullopt;
        name += static_cast<char>(text[i]);
    }
    return name;
}

const char* useName(TextUse use) { return use == TextUse::HelpLine ? "help line" : "menu row"; }

int byteLimit(TextUse use) {
    return use == TextUse::HelpLine ? kHelpTextMaxBytes : kMenuTextMaxBytes;
}

// Matches a font by its language field, not its name; the first match wins.
const CellFontPlan* fontOfPack(const LanguageSources& sources, const std::string& pack) {
    for (const auto& font : sources.fonts) {
        if (font.language == pack) return &font;
    }
    return nullptr;
}

}  // namespace

std::optional<Diagnostic> TextEncoder::forPack(const LanguageSources& sources,
                                               const ManifestLine& table,
                                               std::optional<TextEncoder>& encoder) {
    // Only "zh" and "ko" get a glyph set, and such packs never look for a font, even if one lists
    // their language.
    const GlyphSetPlan* glyphs = table.pack == "zh"   ? &sources.chinese
                                 : table.pack == "ko" ? &sources.korean
                                                      : nullptr;
    const CellFontPlan* font = glyphs ? nullptr : fontOfPack(sources, table.pack);
    if (!glyphs && !font) {
        return Diagnostic{table.where, "no font serves the texts of '" + table.pack + "'"};
    }
    // A glyph-set pack refuses Cells, and a font pack accepts only Cells.
    if (glyphs && table.icons == IconMode::Cells) {
        return Diagnostic{table.where, "a pack with a glyph set writes icons as codes or mixed"};
    }
    if (font && table.icons != IconMode::Cells) {
        return Diagnostic{table.where, "a pack without a glyph set writes icons as cells"};
    }
    encoder.emplace(TextEncoder(sources, font, glyphs, table.icons));
    return std::nullopt;
}

std::optional<Diagnostic> TextEncoder::encode(const TextRow& row, TextUse use,
                                              std::vector<std::uint8_t>& bytes) const {
    bytes.clear();
    // "{Empty}" as a whole menu row encodes to zero bytes; anywhere else encodeToken refuses it.
    if (use == TextUse::MenuRow && row.text == kEmptyRow) return std::nullopt;
    const auto text = decodeUtf8(row.text);
    if (!text) return Diagnostic{row.where, "the text is not valid UTF-8"};
    for (std::size_t i = 0; i < text->size(); ++i) {
        if (const auto token = tokenAt(*text, i)) {
            if (auto problem = encodeToken(*token, use, row.where, bytes)) return problem;
            // i moves to the closing brace, and the loop's ++i steps past it; "{LF}" at 0 leaves i
            // at 3, and the next letter read is at 4.
            i += token->size() + 1;
        } else if ((*text)[i] == U'{') {
            return Diagnostic{row.where, "a '{' must open a {Name} token"};
        } else if (auto problem = encodeLetter((*text)[i], row.where, bytes)) {
            return problem;
        }
    }
    // Only help lines must be non-empty; a menu row may encode to zero bytes.
    if (use == TextUse::HelpLine && bytes.empty()) {
        return Diagnostic{row.where, "a help line needs at least one byte; write \" \""};
    }
    // The limit is checked after the whole row is encoded, so the message reports the full byte
    // count.
    if (static_cast<int>(bytes.size()) > byteLimit(use)) {
        return Diagnostic{row.where, std::string("the ") + useName(use) + " takes " +
                                         std::to_string(bytes.size()) + " bytes; at most " +
                                         std::to_string(byteLimit(use)) + " fit"};
    }
    return std::nullopt;
}

std::optional<Diagnostic> TextEncoder::encodeLetter(char32_t letter, const SourceLocation& where,
                                                    std::vector<std::uint8_t>& bytes) const {
    // A space is always byte 0x20, in either mode and without consulting the font.
    if (letter == kSpace) {
        bytes.push_back(static_cast<std::uint8_t>(kSpace));
        return std::nullopt;
    }
    // Code points below space and DEL are refused in both modes.
    if (letter < kSpace || letter == 0x7F) {
        return Diagnostic{where, describeLetter(letter) + " is a control character"};
    }
    // With a font every other letter, ASCII included, needs a cell.
    if (font_) {
        const auto cell = font_->cellFor(letter);
        if (!cell) {
            return Diagnostic{
                where, "the " + font_->name + " font has no cell for " + describeLetter(letter)};
        }
        bytes.push_back(*cell);
        return std::nullopt;
    }
    // In glyph-set mode '!' through '~' keep their own byte, so 'A' is 0x41; anything above '~'
    // needs a two-byte code.
    if (letter <= kLastAscii) {
        bytes.push_back(static_cast<std::uint8_t>(letter));
        return std::nullopt;
    }
    const auto code = glyphs_->codeFor(letter);
    if (!code) return Diagnostic{where, describeLetter(letter) + " has no code in the glyph set"};
    appendCode(*code, bytes);
    return std::nullopt;
}

std::optional<Diagnostic> TextEncoder::encodeToken(const std::string& name, TextUse use,
                                                   const SourceLocation& where,
                                                   std::vector<std::uint8_t>& bytes) const {
    // {LF} becomes byte 0x0A and is allowed in menu rows only.
    if (name == "LF") {
        if (use != TextUse::MenuRow) return Diagnostic{where, "{LF} belongs in menu rows only"};
        bytes.push_back(kLineBreak);
        return std::nullopt;
    }
    if (name == "Empty") {
        return Diagnostic{where, use == TextUse::MenuRow
                                     ? "{Empty} must stand alone in its row"
                                     : "a help line is never empty; write \" \""};
    }
    // Any other name must be a drawn icon.
    const DrawnIcon* icon = sources_.icon(name);
    if (!icon) return Diagnostic{where, "unknown token {" + name + "}"};
    return encodeIcon(*icon, where, bytes);
}

std::optional<Diagnostic> TextEncoder::encodeIcon(const DrawnIcon& icon,
                                                  const SourceLocation& where,
                                                  std::vector<std::uint8_t>& bytes) const {
    // Codes writes every icon as a code, Mixed only the icons in kMixedModeCodeIcons, and any
    // other mode writes cells.
    const bool asCode = icons_ == IconMode::Codes ||
                        (icons_ == IconMode::Mixed && writesCodeInMixedMode(icon.name));
    if (!asCode) {
        // A cell icon fills two neighbouring cells, leftCell and the one after it.
        bytes.push_back(icon.leftCell);
        bytes.push_back(static_cast<std::uint8_t>(icon.leftCell + 1));
        return std::nullopt;
    }
    // Written as a code, an icon needs its glyphCode; the code takes two bytes, high byte first.
    if (!icon.glyphCode) {
        return Diagnostic{where, "{" + icon.name +
                                     "} has no glyph code, so this pack cannot "
                                     "show it"};
    }
    appendCode(*icon.glyphCode, bytes);
    return std::nullopt;
}

}  // namespace otdr
