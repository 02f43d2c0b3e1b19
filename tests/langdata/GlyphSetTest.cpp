/*
 * Checks both generated glyph sets as raw bytes: 1024 entries of 40 bytes, each holding a two-byte
 * code (high byte first), six zero bytes and 16 rows of two picture bytes. The helpers read codes
 * and find the used entries, which run from the start up to the first zero code. The parameterized
 * tests check the layout, check icon pictures against the German cell font and check that codes
 * are unique. Two more tests check the Korean code range and a few Chinese codes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "FontTables.h"
#include "IconTable.h"

namespace otdr::test {
namespace {

constexpr std::size_t kEntryBytes = 40;
constexpr std::size_t kEntries = 1024;
// Entries from 819 on must stay unused, so the used count has to stay below it.
constexpr std::size_t kUsableEntries = 819;

// The code is read high byte first: the bytes 0xBE and 0xE0 give 0xBEE0.
std::uint16_t codeOf(const GlyphSet& set, std::size_t entry) {
    return static_cast<std::uint16_t>(set[entry * kEntryBytes] << 8 | set[entry * kEntryBytes + 1]);
}

// Stops at the first entry whose code is zero; no entry after it is looked at.
std::size_t usedEntries(const GlyphSet& set) {
    std::size_t used = 0;
    while (used < kEntries && codeOf(set, used) != 0) ++used;
    return used;
}

std::optional<std::size_t> entryWithCode(const GlyphSet& set, std::uint16_t code) {
    // Searches only the used entries and returns the first entry with the code, or nullopt.
    for (std::size_t entry = 0; entry < usedEntries(set); ++entry) {
        if (codeOf(set, entry) == code) return entry;
    }
    return std::nullopt;
}

// Icons with code 0 have no entry, so the 22 contracts give 20 codes.
std::set<std::uint16_t> iconCodes() {
    std::set<std::uint16_t> codes;
    for (const auto& icon : kIconContracts) {
        if (icon.glyphCode != 0) codes.insert(icon.glyphCode);
    }
    return codes;
}

class GlyphSetTest : public ::testing::TestWithParam<GlyphSetId> {};

TEST_P(GlyphSetTest, UsedEntriesComeFirstAndTheRestIsZero) {
    const GlyphSet& set = glyphSet(GetParam());
    ASSERT_EQ(set.size(), kEntries * kEntryBytes);
    const std::size_t used = usedEntries(set);
    EXPECT_GT(used, iconCodes().size());
    EXPECT_LT(used, kUsableEntries);
    for (std::size_t entry = 0; entry < used; ++entry) {
        const auto code = codeOf(set, entry);
        // Both bytes of every used code are 0xA1 or above.
        EXPECT_GE(code >> 8, 0xA1) << entry;
        EXPECT_GE(code & 0xFF, 0xA1) << entry;
        for (std::size_t byte = 2; byte < 8; ++byte) {
            EXPECT_EQ(set[entry * kEntryBytes + byte], 0) << "entry " << entry;
        }
    }
    for (std::size_t at = used * kEntryBytes; at < set.size(); ++at) {
        ASSERT_EQ(set[at], 0) << "byte " << at;
    }
}

TEST_P(GlyphSetTest, IconsStandUnderTheirCodesWithTheCellFontPicture) {
    const GlyphSet& set = glyphSet(GetParam());
    const CellFont& font = cellFont(FontId::German);
    for (const auto& icon : kIconContracts) {
        if (icon.glyphCode == 0) continue;
        const auto entry = entryWithCode(set, icon.glyphCode);
        ASSERT_TRUE(entry) << icon.name;
        for (int row = 0; row < 16; ++row) {
            // The picture starts at byte 8 of the entry, two bytes per row: the left byte comes
            // from the icon's left cell and the right byte from the next cell.
            const std::size_t at = *entry * kEntryBytes + 8 + 2 * static_cast<std::size_t>(row);
            EXPECT_EQ(set[at], cellRow(font, icon.leftCell, row)) << icon.name << " row " << row;
            EXPECT_EQ(set[at + 1], cellRow(font, icon.leftCell + 1u, row))
                << icon.name << " row " << row;
        }
    }
}

TEST_P(GlyphSetTest, CharacterCodesAreUniqueAndNoneIsAnIconCode) {
    const GlyphSet& set = glyphSet(GetParam());
    const auto icons = iconCodes();
    std::set<std::uint16_t> seen;
    for (std::size_t entry = 0; entry < usedEntries(set); ++entry) {
        const auto code = codeOf(set, entry);
        EXPECT_TRUE(seen.insert(code).second) << "code " << code << " twice";
        // The first icons.size() entries hold the icons, so only the entries after them must avoid
        // icon codes.
        if (entry >= icons.size()) {
            EXPECT_FALSE(icons.count(code)) << "entry " << entry;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothSets, GlyphSetTest,
                         ::testing::Values(GlyphSetId::Chinese, GlyphSetId::Korean),
                         [](const auto& param) {
                             return param.param == GlyphSetId::Chinese ? "Chinese" : "Korean";
                         });

TEST(KoreanGlyphSetTest, CharactersUseTheToolsOwnCodeRange) {
    const GlyphSet& set = glyphSet(GlyphSetId::Korean);
    const auto icons = iconCodes();
    for (std::size_t entry = icons.size(); entry < usedEntries(set); ++entry) {
        const auto code = codeOf(set, entry);
        EXPECT_GE(code >> 8, 0xB0) << entry;
        EXPECT_LE(code >> 8, 0xF6) << entry;
        EXPECT_LE(code & 0xFF, 0xFE) << entry;
    }
}

TEST(ChineseGlyphSetTest, CharactersStandUnderTheirGb2312Codes) {
    // 距离范围, menu row 0 of the Chinese tables.
    for (const std::uint16_t code : {0xBEE0, 0xC0EB, 0xB7B6, 0xCEA7}) {
        EXPECT_TRUE(entryWithCode(glyphSet(GlyphSetId::Chinese), code)) << code;
    }
}

}  // namespace
}  // namespace otdr::test
