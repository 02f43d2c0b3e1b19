/*
 * Builds the glyph set for Chinese or Korean texts: a list of entries, with icons that have a
 * glyph code first and then the Unifont subset's characters, plus a map from each character to the
 * code that texts write for it. Both planners collect icon codes in a set so that no character or
 * fixed code can take one. Both stop at the first problem and leave the plan partly filled.
 * Chinese codes come from GB2312; Korean codes are either fixed or counted up through the tool's
 * own range.
 */
#include "GlyphSetPlan.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "Gb2312.h"
#include "Utf8.h"

namespace otdr {
namespace {

std::string hexCode(std::uint16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(code));
    return text;
}

// Icons without a glyph code get no entry. Icon entries skip the 819 check here, but addCharacter
// later counts them in the entry total.
std::optional<Diagnostic> addIcons(const std::vector<DrawnIcon>& icons, GlyphSetPlan& plan,
                                   std::set<std::uint16_t>& iconCodes) {
    for (const auto& icon : icons) {
        if (!icon.glyphCode) continue;
        if (!iconCodes.insert(*icon.glyphCode).second) {
            return Diagnostic{icon.where, "glyph code " + hexCode(*icon.glyphCode) +
                                              " belongs to another icon already"};
        }
        plan.entries.push_back({*icon.glyphCode, icon.glyph});
    }
    return std::nullopt;
}

std::optional<Diagnostic> addCharacter(const SubsetGlyph& glyph, std::uint16_t code,
                                       GlyphSetPlan& plan) {
    // With 819 entries already, the new one would be entry 819, the first that the help pages
    // overwrite.
    if (plan.entries.size() >= static_cast<std::size_t>(kUsableGlyphEntries)) {
        return Diagnostic{glyph.where, describeLetter(glyph.character) + " would be entry " +
                                           std::to_string(plan.entries.size()) +
                                           "; only entries below 819 reach the instrument"};
    }
    plan.entries.push_back({code, glyph.glyph});
    plan.codes[glyph.character] = code;
    return std::nullopt;
}

std::optional<Diagnostic> chineseCode(char32_t character, const SourceLocation& where,
                                      const std::set<std::uint16_t>& iconCodes,
                                      std::uint16_t& code) {
    const auto gb = gb2312Code(character);
    if (!gb) return Diagnostic{where, describeLetter(character) + " has no GB2312 code"};
    if (iconCodes.count(*gb)) {
        return Diagnostic{where, describeLetter(character) + " has the GB2312 code " +
                                     hexCode(*gb) + ", which an icon uses"};
    }
    code = *gb;
    return std::nullopt;
}

// Characters a Chinese text may use although the set has no glyph for them.
constexpr char32_t kChineseWithoutGlyph[] = {U'\u3000', U'\uFF0E'};  // full-width space, stop

bool mayLackGlyph(char32_t character) {
    return std::find(std::begin(kChineseWithoutGlyph), std::end(kChineseWithoutGlyph), character) !=
           std::end(kChineseWithoutGlyph);
}

bool inSubset(const std::vector<SubsetGlyph>& subset, char32_t character) {
    return std::any_of(subset.begin(), subset.end(),
                       [&](const SubsetGlyph& glyph) { return glyph.character == character; });
}

std::optional<Diagnostic> checkFixedCodes(const std::vector<FixedKoreanCode>& fixedCodes,
                                          const std::vector<SubsetGlyph>& subset,
                                          const std::set<std::uint16_t>& iconCodes,
                                          std::map<char32_t, std::uint16_t>& fixed) {
    for (const auto& entry : fixedCodes) {
        if (iconCodes.count(entry.code)) {
            return Diagnostic{entry.where, hexCode(entry.code) + " is an icon code"};
        }
        // A fixed code is accepted only for a syllable that the subset draws, found by a linear
        // scan of the subset.
        if (!inSubset(subset, entry.syllable)) {
            return Diagnostic{entry.where, describeLetter(entry.syllable) +
                                               " has no Korean glyph; add it to keep.txt and "
                                               "refresh the Unifont subset"};
        }
        fixed[entry.syllable] = entry.code;
    }
    return std::nullopt;
}

// The second byte runs from 0xA1 to 0xFE and then wraps to 0xA1 of the next first byte. 0xB0FE
// gives 0xB1A1, while 0xF6FE gives 0xF7A1, which lies past the last code, so the result is
// nothing.
std::optional<std::uint16_t> nextKoreanCode(std::uint16_t code) {
    const unsigned first = code >> 8;
    const unsigned second = code & 0xFF;
    const unsigned next = second < 0xFE ? (first << 8 | (second + 1)) : ((first + 1) << 8 | 0xA1);
    if (next > kLastKoreanCode) return std::nullopt;
    return static_cast<std::uint16_t>(next);
}

}  // namespace

std::optional<Diagnostic> planChineseGlyphs(const GlyphSetInputs& inputs, GlyphSetPlan& plan) {
    std::set<std::uint16_t> iconCodes;
    if (auto problem = addIcons(inputs.icons, plan, iconCodes)) return problem;
    for (const auto& glyph : inputs.subset) {
        std::uint16_t code = 0;
        if (auto problem = chineseCode(glyph.character, glyph.where, iconCodes, code)) {
            return problem;
        }
        if (auto problem = addCharacter(glyph, code, plan)) return problem;
    }
    // Every character the texts use gets a code, even one with no entry, so the full-width space
    // or stop is written by code without a glyph. Subset characters get the same GB2312 code once
    // more.
    for (const auto& [character, where] : inputs.usage) {
        std::uint16_t code = 0;
        if (auto problem = chineseCode(character, where, iconCodes, code)) return problem;
        if (!plan.codeFor(character) && !mayLackGlyph(character)) {
            return Diagnostic{where, describeLetter(character) +
                                         " has no Chinese glyph; refresh the Unifont subset"};
        }
        plan.codes[character] = code;
    }
    return std::nullopt;
}

std::optional<Diagnostic> planKoreanGlyphs(const GlyphSetInputs& inputs,
                                           const std::vector<FixedKoreanCode>& fixedCodes,
                                           GlyphSetPlan& plan) {
    std::set<std::uint16_t> iconCodes;
    if (auto problem = addIcons(inputs.icons, plan, iconCodes)) return problem;
    std::map<char32_t, std::uint16_t> fixed;
    if (auto problem = checkFixedCodes(fixedCodes, inputs.subset, iconCodes, fixed)) {
        return problem;
    }
    // Counted codes must skip both icon codes and fixed codes, so all of them are gathered in one
    // set.
    std::set<std::uint16_t> takenCodes = iconCodes;
    for (const auto& [syllable, code] : fixed) takenCodes.insert(code);
    std::vector<const SubsetGlyph*> ordered;
    for (const auto& glyph : inputs.subset) ordered.push_back(&glyph);
    // Sorting by code point makes the counted codes follow Unicode order whatever the subset's
    // order.
    std::sort(ordered.begin(), ordered.end(),
              [](const auto* a, const auto* b) { return a->character < b->character; });
    std::optional<std::uint16_t> code = kFirstKoreanCode;
    for (const auto* glyph : ordered) {
        // A fixed syllable takes its own code and leaves the counter where it is.
        if (const auto own = fixed.find(glyph->character); own != fixed.end()) {
            if (auto problem = addCharacter(*glyph, own->second, plan)) return problem;
            continue;
        }
        while (code && takenCodes.count(*code)) code = nextKoreanCode(*code);
        if (!code) return Diagnostic{glyph->where, "no Korean code left"};
        if (auto problem = addCharacter(*glyph, *code, plan)) return problem;
        code = nextKoreanCode(*code);
    }
    // Unlike Chinese, Korean has no exception for the space or stop, so each text character must
    // be in the set.
    for (const auto& [character, where] : inputs.usage) {
        if (!plan.codeFor(character)) {
            return Diagnostic{where, describeLetter(character) +
                                         " has no Korean glyph; refresh the Unifont subset"};
        }
    }
    return std::nullopt;
}

}  // namespace otdr
