/*
 * Checks assembleLanguagePack, which fills a LanguagePackImage for a catalogue position and pack
 * version or returns a refusal message. The tests cover every position from one below zero to one
 * past the last, and the header settings and table placement for each language. They also cover
 * the blank pack at position 6, name lookup for the command line, and a SHA-256 table read from
 * the file named by OTDR_GOLDEN_PACKS. Expected offsets follow the image's fixed layout: header
 * fields below 200, cell font at 4096, glyphs from 8192, help pages at 40960 and 42832, and menu
 * tables from 44704.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "ByteChecks.h"
#include "FontTables.h"
#include "LanguageCatalogue.h"
#include "Sha256.h"
#include "TextTables.h"

namespace otdr {
namespace {

using testing::allZero;
using Bytes = LanguagePackImage::Bytes;

// Copies size bytes starting at from; the caller must keep from + size inside the image, since the
// iterators are not range-checked.
std::vector<std::uint8_t> slice(const Bytes& bytes, std::size_t from, std::size_t size) {
    return {bytes.begin() + static_cast<long>(from),
            bytes.begin() + static_cast<long>(from + size)};
}

// Turns any iterable table (font, help pages, menu strings) into a byte vector, so EXPECT_EQ can
// compare it with a slice.
template <typename Table>
std::vector<std::uint8_t> copy(const Table& table) {
    return {table.begin(), table.end()};
}

// Reads four bytes low byte first; the top byte is cast before shifting, so a byte of 0x80 or more
// is not shifted into the sign bit of int. For example, bytes 66 00 00 00 give 102.
std::uint32_t littleEndian(const Bytes& bytes, std::size_t offset) {
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
           (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

TEST(LanguageCatalogue, EveryPositionAndVersionGivesAnImageOrItsRefusal) {
    // Positions whose version-100 pack is refused with their own message; positions 0, 4 and 6 are
    // absent, so they assemble at version 100 as well.
    const std::map<int, std::string> refusals100 = {
        {1, "Spanish Start From V101, Not V100 !"},
        {2, "Portuguese Start From V101, Not V100 !"},
        {3, "Russian Start From V101, Not V100 !"},
        {5, "Italiano Start From V101, Not V100 !"},
        {7, "Korea Start From V101, Not V100 !"},
        {8, "Franch Start From V101, Not V100 !"},
        {9, "Vietnamese Start From V101, Not V100 !"},
    };
    // The range runs from -1 to kCataloguePositions inclusive, so both out-of-range neighbours hit
    // the "no language selected" refusal.
    for (int position = -1; position <= kCataloguePositions; ++position) {
        for (std::uint32_t version : {100u, 101u, 102u}) {
            SCOPED_TRACE(std::to_string(position) + " v" + std::to_string(version));
            LanguagePackImage image;
            const Assembly assembly = assembleLanguagePack(position, version, image);
            if (position < 0 || position >= kCataloguePositions) {
                ASSERT_TRUE(assembly.refusal);
                EXPECT_EQ(*assembly.refusal,
                          "No language selected! Choose a language pair in the language list.");
                // allZero checks the half-open range [from, to); an out-of-range refusal leaves
                // the whole image untouched.
                EXPECT_TRUE(allZero(image.bytes(), 0, pack::kImageBytes));
            } else if (version == 100 && refusals100.count(position)) {
                ASSERT_TRUE(assembly.refusal);
                EXPECT_EQ(*assembly.refusal, refusals100.at(position));
            } else {
                EXPECT_FALSE(assembly.refusal);
                // The version sits at 32 to 35; byte 16 through 31 and bytes 36 through 63 must
                // stay zero around it.
                EXPECT_EQ(littleEndian(image.bytes(), 32), version);
                EXPECT_EQ(image.bytes()[16], 0);
                EXPECT_TRUE(allZero(image.bytes(), 17, 32));
                EXPECT_TRUE(allZero(image.bytes(), 36, 64));
            }
        }
    }
}

TEST(LanguageCatalogue, SettingsAndTablesOfEachPosition) {
    struct Case {
        int position;
        std::uint8_t languageCode;
        FontId font;
        bool glyphs;
        TextPack texts;
    };
    const Case cases[] = {
        {0, 1, FontId::Base, true, TextPack::Chinese},
        {1, 4, FontId::Spanish, false, TextPack::Spanish},
        {2, 7, FontId::Portuguese, false, TextPack::Portuguese},
        {3, 6, FontId::Russian, false, TextPack::Russian},
        {4, 3, FontId::German, false, TextPack::German},
        {5, 11, FontId::Italian, false, TextPack::Italian},
        {7, 8, FontId::Base, true, TextPack::Korean},
        {8, 5, FontId::French, false, TextPack::French},
        {9, 13, FontId::Vietnamese, false, TextPack::Vietnamese},
    };
    for (const Case& c : cases) {
        for (std::uint32_t version : {100u, 101u, 102u}) {
            LanguagePackImage image;
            if (assembleLanguagePack(c.position, version, image).refusal) continue;
            SCOPED_TRACE(std::to_string(c.position) + " v" + std::to_string(version));
            const Bytes& b = image.bytes();
            // The menu table size depends on the version; the two tables sit back to back from
            // 44704, so the zero tail begins at 44704 + 2m.
            const std::size_t m = pack::menuTableBytes(version);
            EXPECT_EQ(std::string(b.begin(), b.begin() + 16), "KXPM582907310642");
            EXPECT_EQ(b[64], 0);
            EXPECT_EQ(b[65], c.languageCode);
            EXPECT_EQ(b[128], 0);
            // Byte 129 flags a glyph set, and the word at 196 is 800 only when glyphs are present;
            // the word at 192 is 2 for every language.
            EXPECT_EQ(b[129], c.glyphs ? 1 : 0);
            EXPECT_EQ(littleEndian(b, 192), 2u);
            EXPECT_EQ(littleEndian(b, 196), c.glyphs ? 800u : 0u);
            EXPECT_EQ(slice(b, 4096, 4096), copy(cellFont(c.font)));
            if (c.glyphs) {
                // Only positions 0 and 7 carry glyphs; only the first 32768 bytes of the set are
                // placed, filling 8192 up to 40960.
                const GlyphSet& set =
                    glyphSet(c.position == 0 ? GlyphSetId::Chinese : GlyphSetId::Korean);
                EXPECT_EQ(slice(b, 8192, 32768),
                          std::vector<std::uint8_t>(set.begin(), set.begin() + 32768));
            } else {
                EXPECT_TRUE(allZero(b, 8192, 40960));
            }
            // English help pages come first, then second-language pages, 1872 bytes each, ending
            // exactly where the menu tables start.
            EXPECT_EQ(slice(b, 40960, 1872), copy(*helpPages(c.texts, TextSide::English, version)));
            EXPECT_EQ(slice(b, 42832, 1872), copy(*helpPages(c.texts, TextSide::Second, version)));
            EXPECT_EQ(slice(b, 44704, m),
                      copy(menuStringTable(c.texts, TextSide::English, version)));
            EXPECT_EQ(slice(b, 44704 + m, m),
                      copy(menuStringTable(c.texts, TextSide::Second, version)));
            EXPECT_TRUE(allZero(b, 44704 + 2 * m, pack::kImageBytes));
        }
    }
}

// Both positions use FontId::Base, so their cell-font regions must be identical.
TEST(LanguageCatalogue, ChineseAndKoreanShareTheBaseFont) {
    LanguagePackImage chinese;
    LanguagePackImage korean;
    ASSERT_FALSE(assembleLanguagePack(0, 102, chinese).refusal);
    ASSERT_FALSE(assembleLanguagePack(7, 102, korean).refusal);
    EXPECT_EQ(slice(chinese.bytes(), 4096, 4096), slice(korean.bytes(), 4096, 4096));
}

// Position 6 is accepted at every version, including 100, and holds a different id code and the
// version, with everything else zero.
TEST(LanguageCatalogue, BlankPackHoldsOnlyItsIdCodeAndVersion) {
    for (std::uint32_t version : {100u, 101u, 102u}) {
        LanguagePackImage image;
        ASSERT_FALSE(assembleLanguagePack(6, version, image).refusal);
        const Bytes& b = image.bytes();
        EXPECT_EQ(std::string(b.begin(), b.begin() + 16), "7777777777777777");
        EXPECT_EQ(littleEndian(b, 32), version);
        EXPECT_TRUE(allZero(b, 16, 32));
        EXPECT_TRUE(allZero(b, 36, pack::kImageBytes));
    }
}

// The loop indexes names by position, so it assumes kCataloguePositions equals the ten names
// listed; each decimal position string resolves too, while "en" and "10" resolve to nothing.
TEST(LanguageCatalogue, NamesOnTheCommandLine) {
    const char* names[] = {"zh", "es", "pt", "ru", "de", "it", "blank", "ko", "fr", "vi"};
    for (int position = 0; position < kCataloguePositions; ++position) {
        EXPECT_EQ(positionForName(names[position]), position);
        EXPECT_EQ(positionForName(std::to_string(position)), position);
    }
    EXPECT_EQ(positionForName("en"), std::nullopt);
    EXPECT_EQ(positionForName("10"), std::nullopt);
}

// Any change to a font, glyph or text changes a pack; the table makes that
// change visible in review. Refresh a line with the value printed here.
TEST(LanguageCatalogue, PacksMatchTheirGoldenChecksums) {
    // Golden lines read as "name version digest"; blank lines and lines starting with # are
    // skipped, and the key joins name and version with one space, like the key built below.
    std::ifstream golden(OTDR_GOLDEN_PACKS);
    ASSERT_TRUE(golden) << OTDR_GOLDEN_PACKS;
    std::map<std::string, std::string> expected;
    std::string line;
    while (std::getline(golden, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, version, digest;
        fields >> name >> version >> digest;
        expected[name + " " + version] = digest;
    }
    std::string actualTable;
    std::size_t images = 0;
    for (int position = 0; position < kCataloguePositions; ++position) {
        for (std::uint32_t version : {100u, 101u, 102u}) {
            LanguagePackImage image;
            // Refused combinations have no golden line, so images counts only assembled packs.
            if (assembleLanguagePack(position, version, image).refusal) continue;
            ++images;
            const std::string key =
                std::string(catalogueEntry(position)->shortName) + " " + std::to_string(version);
            const std::string digest = testing::sha256Hex(image.bytes());
            actualTable += key + " " + digest + "\n";
            // operator[] inserts an empty digest for a missing key, which fails here and also
            // grows expected, so the size check below fails too.
            EXPECT_EQ(expected[key], digest) << key;
        }
    }
    EXPECT_EQ(expected.size(), images);
    // On any failure, the whole current table is printed in golden-file format so lines can be
    // copied back.
    if (HasFailure()) std::printf("Current table:\n%s", actualTable.c_str());
}

}  // namespace
}  // namespace otdr
