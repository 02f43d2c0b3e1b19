#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "Drawings.h"
#include "KoreanCodes.h"
#include "TextUsage.h"
#include "UnifontSubset.h"

namespace otdr {

inline constexpr int kGlyphSetEntries = 1024;
// In the pack image the help pages overwrite the glyph set from entry 819 on.
inline constexpr int kUsableGlyphEntries = 819;

// The tool's own codes for the Korean characters: first byte 0xB0-0xF6,
// second byte 0xA1-0xFE.
inline constexpr std::uint16_t kFirstKoreanCode = 0xB0A1;
inline constexpr std::uint16_t kLastKoreanCode = 0xF6FE;

struct GlyphSetEntry {
    std::uint16_t code = 0;
    Glyph glyph;
};

struct GlyphSetPlan {
    std::vector<GlyphSetEntry> entries;  // the used entries, from entry 0
    // The code under which a text writes each character it may use: for
    // Chinese every character the texts use (some have no entry), for Korean
    // every character of the set.
    std::map<char32_t, std::uint16_t> codes;

    std::optional<std::uint16_t> codeFor(char32_t character) const {
        const auto found = codes.find(character);
        if (found == codes.end()) return std::nullopt;
        return found->second;
    }
};

struct GlyphSetInputs {
    const std::vector<DrawnIcon>& icons;
    const std::vector<SubsetGlyph>& subset;
    const TextUsage& usage;
};

// Icons first, then the subset's characters under their GB2312 codes. Fails
// on a character outside GB2312, one whose code is an icon code, a text
// character the subset lacks (the full-width space and full stop may go
// without a glyph) and a set that reaches entry 819.
std::optional<Diagnostic> planChineseGlyphs(const GlyphSetInputs& inputs, GlyphSetPlan& plan);

// Icons first, then the subset's characters in Unicode order: a syllable with
// a fixed code under that code, every other one under the next code counted
// up from 0xB0A1 that neither an icon nor a fixed code takes. Fails on a fixed
// code that an icon uses or whose syllable the subset lacks, a text character
// the subset lacks and a set that reaches entry 819.
std::optional<Diagnostic> planKoreanGlyphs(const GlyphSetInputs& inputs,
                                           const std::vector<FixedKoreanCode>& fixedCodes,
                                           GlyphSetPlan& plan);

}  // namespace otdr
