/*
 * Maps each list position to its built-in font, optional glyph set and text pack, and gathers them
 * into PackTables for a given version. packTables returns nothing for the blank position, for a
 * position out of range, or when any of the four texts does not exist for that version.
 */
#include "LanguageSources.h"

#include <array>

#include "FontTables.h"
#include "TextTables.h"

namespace otdr {
namespace {

// glyphSet is read only when hasGlyphSet is true, so the Chinese value in the single-byte rows is
// unused.
struct PositionSources {
    bool blank;
    FontId font;
    bool hasGlyphSet;
    GlyphSetId glyphSet;
    TextPack texts;
};

// Positions 0 and 7 share the base font; each carries its own glyph set.
constexpr std::array<PositionSources, 10> kSources = {{
    {false, FontId::Base, true, GlyphSetId::Chinese, TextPack::Chinese},
    {false, FontId::Spanish, false, GlyphSetId::Chinese, TextPack::Spanish},
    {false, FontId::Portuguese, false, GlyphSetId::Chinese, TextPack::Portuguese},
    {false, FontId::Russian, false, GlyphSetId::Chinese, TextPack::Russian},
    {false, FontId::German, false, GlyphSetId::Chinese, TextPack::German},
    {false, FontId::Italian, false, GlyphSetId::Chinese, TextPack::Italian},
    {true, FontId::Base, false, GlyphSetId::Chinese, TextPack::Chinese},
    {false, FontId::Base, true, GlyphSetId::Korean, TextPack::Korean},
    {false, FontId::French, false, GlyphSetId::Chinese, TextPack::French},
    {false, FontId::Vietnamese, false, GlyphSetId::Chinese, TextPack::Vietnamese},
}};

}  // namespace

std::optional<PackTables> packTables(int position, std::uint32_t version) {
    // Bounds are checked against the table itself, so -1 and 10 and above give nothing.
    if (position < 0 || position >= static_cast<int>(kSources.size())) return std::nullopt;
    const PositionSources& source = kSources[static_cast<std::size_t>(position)];
    if (source.blank) return std::nullopt;

    const HelpPages* englishHelp = helpPages(source.texts, TextSide::English, version);
    const HelpPages* secondHelp = helpPages(source.texts, TextSide::Second, version);
    const auto englishMenu = menuStringTable(source.texts, TextSide::English, version);
    const auto secondMenu = menuStringTable(source.texts, TextSide::Second, version);
    // Both help pages and both menu tables must exist; otherwise no tables are returned at all.
    if (!englishHelp || !secondHelp || englishMenu.empty() || secondMenu.empty()) {
        return std::nullopt;
    }
    // Stays empty without a glyph set, which leaves the pack's glyph region zero.
    std::span<const std::uint8_t> glyphs;
    if (source.hasGlyphSet) glyphs = glyphSet(source.glyphSet);
    return PackTables{cellFont(source.font), glyphs,      *englishHelp,
                      *secondHelp,           englishMenu, secondMenu};
}

}  // namespace otdr
