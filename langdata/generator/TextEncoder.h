#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "LanguageSources.h"
#include "PackManifest.h"
#include "TextRows.h"

namespace otdr {

enum class TextUse { HelpLine, MenuRow };

// Writes texts as the bytes one pack draws them with: single-byte packs one
// cell of the pack's font per letter, Chinese and Korean packs ASCII plus
// 2-byte glyph codes; icons as glyph codes or as their two cells.
class TextEncoder {
  public:
    // Fails when the pack has no font or glyph set, or when the icon mode
    // does not suit the pack.
    static std::optional<Diagnostic> forPack(const LanguageSources& sources,
                                             const ManifestLine& table,
                                             std::optional<TextEncoder>& encoder);

    // Fails, naming the row's place, on a letter the pack cannot draw, an
    // unknown token and a text over the byte limit of its use.
    std::optional<Diagnostic> encode(const TextRow& row, TextUse use,
                                     std::vector<std::uint8_t>& bytes) const;

  private:
    TextEncoder(const LanguageSources& sources, const CellFontPlan* font,
                const GlyphSetPlan* glyphs, IconMode icons)
        : sources_(sources), font_(font), glyphs_(glyphs), icons_(icons) {}

    std::optional<Diagnostic> encodeLetter(char32_t letter, const SourceLocation& where,
                                           std::vector<std::uint8_t>& bytes) const;
    std::optional<Diagnostic> encodeToken(const std::string& name, TextUse use,
                                          const SourceLocation& where,
                                          std::vector<std::uint8_t>& bytes) const;
    std::optional<Diagnostic> encodeIcon(const DrawnIcon& icon, const SourceLocation& where,
                                         std::vector<std::uint8_t>& bytes) const;

    const LanguageSources& sources_;
    const CellFontPlan* font_;    // single-byte packs
    const GlyphSetPlan* glyphs_;  // Chinese and Korean packs
    IconMode icons_;
};

}  // namespace otdr
