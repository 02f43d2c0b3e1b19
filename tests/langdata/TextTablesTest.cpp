// The help pages and menu string tables as the language catalogue receives
// them: which exist, their sizes, the fixed texts and the version derivation.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "FontTables.h"
#include "TextTableAccess.h"

namespace otdr::test {
namespace {

// The nine text packs; each has an English side and a second side in every version it carries.
constexpr std::array<TextPack, 9> kPacks = {
    TextPack::Chinese, TextPack::Spanish, TextPack::Portuguese,
    TextPack::Russian, TextPack::German,  TextPack::Italian,
    TextPack::Korean,  TextPack::French,  TextPack::Vietnamese};
constexpr std::array<TextSide, 2> kSides = {TextSide::English, TextSide::Second};
constexpr std::array<std::uint32_t, 3> kVersions = {100, 101, 102};

// Only these two packs carry tables of version 100.
bool hasVersion100(TextPack pack) { return pack == TextPack::Chinese || pack == TextPack::German; }

// Menu row counts per version; any version other than 100 or 101 counts as 102.
std::size_t menuRowsOf(std::uint32_t version) {
    return version == 100 ? 154 : version == 101 ? 160 : 231;
}

// An absent table shows up as a null help pointer and an empty menu span, and versions outside 100
// to 102 behave the same way.
TEST(TextTablesTest, EveryPackHasItsTablesForItsVersionsOnly) {
    for (const auto pack : kPacks) {
        for (const auto side : kSides) {
            for (const auto version : kVersions) {
                SCOPED_TRACE(::testing::Message() << "pack " << static_cast<int>(pack) << " side "
                                                  << static_cast<int>(side) << " v" << version);
                const bool present = version != 100 || hasVersion100(pack);
                EXPECT_EQ(helpPages(pack, side, version) != nullptr, present);
                EXPECT_EQ(menuStringTable(pack, side, version).size(),
                          present ? menuRowsOf(version) * kMenuRowBytes : 0);
            }
        }
    }
    EXPECT_EQ(helpPages(TextPack::German, TextSide::English, 103), nullptr);
    EXPECT_TRUE(menuStringTable(TextPack::Korean, TextSide::Second, 99).empty());
}

// Calls f(pack, side, version) for every table that exists.
template <typename F>
void forEachTable(F f) {
    for (const auto pack : kPacks) {
        for (const auto side : kSides) {
            for (const auto version : kVersions) {
                if (version == 100 && !hasVersion100(pack)) continue;
                SCOPED_TRACE(::testing::Message() << "pack " << static_cast<int>(pack) << " side "
                                                  << static_cast<int>(side) << " v" << version);
                f(pack, side, version);
            }
        }
    }
}

TEST(TextTablesTest, EveryLineAndRowKeepsItsLimitsAndTerminator) {
    forEachTable([](TextPack pack, TextSide side, std::uint32_t version) {
        const HelpPages& pages = *helpPages(pack, side, version);
        // 39 help lines per table. Each starts with a nonzero byte and holds at most 40 bytes of
        // text in its 48-byte record.
        for (int line = 0; line < 39; ++line) {
            EXPECT_NE(pages[static_cast<std::size_t>(line) * kHelpLineBytes], 0) << "line " << line;
            EXPECT_LE(helpLine(pages, line).size(), 40u) << "line " << line;
        }
        const auto table = menuStringTable(pack, side, version);
        for (std::size_t row = 0; row < table.size() / kMenuRowBytes; ++row) {
            // The last byte of every menu record is zero, so even a full row stays terminated.
            EXPECT_EQ(menuRecord(table, static_cast<int>(row)).back(), 0) << "row " << row;
        }
    });
}

struct FixedRow {
    TextPack pack;
    TextSide side;
    std::uint32_t version;
    int row;
    Bytes text;
};

// The GB2312 codes of 距离范围, high byte first, the same codes ChineseGlyphSetTest finds in the glyph
// set.
const Bytes kChineseRange = {0xBE, 0xE0, 0xC0, 0xEB, 0xB7, 0xB6, 0xCE, 0xA7};
// Three spaces, then IconLambda's two cells, 0xB6 and 0xB7.
const Bytes kLambdaRow = {' ', ' ', ' ', 0xB6, 0xB7};
// IconLeft and IconRight written as their cell pairs, the second layout of row 190.
const Bytes kCellsLeftRight = {0xB0, 0xB1, ' ', '@', ' ', 0xB2, 0xB3};
// The same two icons written by their glyph-set codes 0xE0DC and 0xD3C8, the first layout.
const Bytes kCodesLeftRight = {0xE0, 0xDC, ' ', '@', ' ', 0xD3, 0xC8};

// Each row is compared byte for byte up to its terminator; an empty text means the record's first
// byte is zero.
const std::vector<FixedRow> kFixedRows = {
    {TextPack::Chinese, TextSide::Second, 102, 0, kChineseRange},
    {TextPack::Chinese, TextSide::Second, 100, 0, kChineseRange},
    {TextPack::German, TextSide::Second, 102, 0, bytesOf("Reichweite")},
    {TextPack::German, TextSide::Second, 101, 0, bytesOf("Reichweite")},
    {TextPack::German, TextSide::Second, 100, 0, bytesOf("Reichweite")},
    {TextPack::German, TextSide::Second, 102, 43, bytesOf("Schnelltest")},
    {TextPack::French, TextSide::Second, 102, 0, bytesOf("Distance")},
    {TextPack::Spanish, TextSide::Second, 102, 0, bytesOf("Rango")},
    {TextPack::Italian, TextSide::Second, 102, 0, bytesOf("Scala")},
    {TextPack::Italian, TextSide::Second, 101, 0, bytesOf("Scala")},
    {TextPack::Portuguese, TextSide::Second, 102, 0, bytesOf("Dist\x82ncia")},
    // Language rows: the English table names the second language too.
    {TextPack::German, TextSide::English, 102, 15, bytesOf("Lang./Sprach")},
    {TextPack::German, TextSide::Second, 102, 15, bytesOf("Sprach/Lang.")},
    {TextPack::German, TextSide::English, 100, 14, bytesOf("Lang./Sprach")},
    {TextPack::French, TextSide::English, 101, 15, bytesOf("Lang./Langue")},
    {TextPack::French, TextSide::Second, 101, 15, bytesOf("Langue/Lang.")},
    // Row 20 and the wavelength row depend on the pack.
    {TextPack::Chinese, TextSide::English, 102, 20, bytesOf("User Mode")},
    {TextPack::Korean, TextSide::English, 102, 20, bytesOf("AmpChan")},
    {TextPack::Chinese, TextSide::English, 102, 155, bytesOf("Wavelength")},
    {TextPack::Italian, TextSide::English, 102, 155, kLambdaRow},
    {TextPack::Russian, TextSide::English, 101, 154, kLambdaRow},
    // Row 190 in the first layout, and in the second.
    {TextPack::Chinese, TextSide::English, 102, 190, kCodesLeftRight},
    {TextPack::Spanish, TextSide::Second, 102, 190, kCellsLeftRight},
    {TextPack::German, TextSide::Second, 102, 190, kCellsLeftRight},
    {TextPack::German, TextSide::English, 102, 190, bytesOf("Mod")},
    {TextPack::Korean, TextSide::English, 102, 196, bytesOf("A")},
    {TextPack::Vietnamese, TextSide::English, 102, 229, bytesOf("please wait a moment!")},
    {TextPack::Vietnamese, TextSide::English, 102, 230, {}},
};

TEST(TextTablesTest, FixedRowsReadAsTheInstrumentExpects) {
    for (const auto& fixed : kFixedRows) {
        SCOPED_TRACE(::testing::Message() << "pack " << static_cast<int>(fixed.pack) << " side "
                                          << static_cast<int>(fixed.side) << " v" << fixed.version
                                          << " row " << fixed.row);
        EXPECT_EQ(menuRow(menuStringTable(fixed.pack, fixed.side, fixed.version), fixed.row),
                  fixed.text);
    }
}

// The range setting appears as a menu entry (0 and 154) and as a label (23,
// and 142 with a trailing space); a pack names it one way in both.
TEST(TextTablesTest, EveryTableNamesTheRangeOneWay) {
    for (const auto pack : kPacks) {
        for (const auto side : kSides) {
            SCOPED_TRACE(::testing::Message() << "pack " << static_cast<int>(pack) << " side "
                                              << static_cast<int>(side));
            // Only the version-102 tables are checked.
            const auto table = menuStringTable(pack, side, 102);
            EXPECT_EQ(menuRow(table, 154), menuRow(table, 0));
            Bytes label = menuRow(table, 23);
            label.push_back(' ');
            EXPECT_EQ(menuRow(table, 142), label);
        }
    }
}

// English version-102 rows as every pack carries them, whatever the layout.
const std::vector<std::pair<int, std::string>> kEnglishRows = {
    {0, "Range"},
    {6, "Length Units"},
    {12, "Delete File      "},
    {32, "Format"},
    {43, "Quick"},
    {97, "Load Defult Para?"},
    {126, "   Measurement    "},
    {127, "     started...   "},
    {134, " Waiting! ("},
    {174, "Press any key to return"},
    {188, "ORL:"},
};

// Leading and trailing spaces belong to the expected text, because menuRow keeps every byte before
// the zero.
TEST(TextTablesTest, EnglishRowsReadExactlyInEveryPack) {
    for (const auto pack : kPacks) {
        SCOPED_TRACE(::testing::Message() << "pack " << static_cast<int>(pack));
        const auto table = menuStringTable(pack, TextSide::English, 102);
        for (const auto& [row, text] : kEnglishRows) {
            EXPECT_EQ(menuRow(table, row), bytesOf(text)) << "row " << row;
        }
    }
}

// Spanish row 174 fills bytes 0 to 22 and leaves byte 23 for the terminator.
TEST(TextTablesTest, TheLongestRowEndsInTheRecordsLastByte) {
    const auto record = menuRecord(menuStringTable(TextPack::Spanish, TextSide::English, 102), 174);
    EXPECT_EQ(record[22], 'n');
    EXPECT_EQ(record[23], 0);
}

// In the Chinese table row 229 is blank and row 230 holds the waiting text; the Vietnamese table
// has that text in row 229 and a blank row 230.
TEST(TextTablesTest, EmptyRowOfTheFirstLayoutIsAllZero) {
    const auto record = menuRecord(menuStringTable(TextPack::Chinese, TextSide::English, 102), 229);
    EXPECT_TRUE(std::all_of(record.begin(), record.end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(menuRow(menuStringTable(TextPack::Chinese, TextSide::English, 102), 230),
              bytesOf("please wait a moment!"));
}

// Each {LF} in the sources arrives as byte 0x0A.
TEST(TextTablesTest, MessagesBreakLinesWithTheLineFeedByte) {
    const auto table = menuStringTable(TextPack::Portuguese, TextSide::English, 102);
    EXPECT_EQ(menuRow(table, 221), bytesOf("Self-check failed, \n"));
    EXPECT_EQ(menuRow(table, 224), bytesOf("Warning:\nLow-level "));
}

// The version-102 row that a row of an older version comes from.
int rowIn102(std::uint32_t version, int row) {
    // Version 100 row 42 becomes 43 here and 44 on the next line; version 101 row 42 stays 42, and
    // version 100 row 5 stays 5.
    if (version == 100) row = row < 6 ? row : row + 1;  // "Length Units" inserted in 101
    return row < 43 ? row : row + 1;                    // "Quick" inserted in 102
}

TEST(TextTablesTest, OlderVersionsKeepTheRowsOf102ExceptTheirOwnTexts) {
    forEachTable([](TextPack pack, TextSide side, std::uint32_t version) {
        if (version == 102) return;
        const auto older = menuStringTable(pack, side, version);
        const auto newest = menuStringTable(pack, side, 102);
        for (int row = 0; row < static_cast<int>(menuRowsOf(version)); ++row) {
            const int source = rowIn102(version, row);
            // These rows have texts of their own in older versions, and
            // OlderVersionsReadTheirOwnRows checks them.
            if (source == 20 || source == 32) continue;  // "AmpChan" and "Desel" rows
            // This table writes icons by their cells, so its bytes differ from version 102, which
            // writes codes.
            if (pack == TextPack::Chinese && version == 100 && side == TextSide::English) continue;
            EXPECT_EQ(menuRow(older, row), menuRow(newest, source)) << "row " << row;
        }
    });
}

struct OldRow {
    TextPack pack;
    std::uint32_t version;
    int row;
    std::string text;
};

// Rows are numbered as in the older table itself, not as in version 102.
const std::vector<OldRow> kOldEnglishRows = {
    {TextPack::German, 101, 20, "AmpChan"},  {TextPack::German, 101, 32, "Desel"},
    {TextPack::German, 100, 19, "AmpChan"},  {TextPack::German, 100, 31, "Desel"},
    {TextPack::Chinese, 101, 20, "AmpChan"}, {TextPack::Chinese, 100, 19, "AmpChan"},
    {TextPack::German, 100, 6, "IOR"},       {TextPack::German, 101, 6, "Length Units"},
    {TextPack::German, 101, 43, "15 s"},     {TextPack::German, 101, 155, "Meter[m]"},
    {TextPack::Italian, 101, 159, "min"},
};

TEST(TextTablesTest, OlderVersionsReadTheirOwnRows) {
    for (const auto& old : kOldEnglishRows) {
        EXPECT_EQ(menuRow(menuStringTable(old.pack, TextSide::English, old.version), old.row),
                  bytesOf(old.text))
            << "pack " << static_cast<int>(old.pack) << " v" << old.version << " row " << old.row;
    }
}

TEST(TextTablesTest, ChineseVersion100EnglishWritesMostIconsAsCells) {
    const auto v100 = menuStringTable(TextPack::Chinese, TextSide::English, 100);
    const auto v101 = menuStringTable(TextPack::Chinese, TextSide::English, 101);
    // SymbolLeftBar by its cells 0xD2 and 0xD3 in version 100, and by its code 0xC6E7 in version
    // 101.
    EXPECT_EQ(menuRow(v100, 134), (Bytes{0xD2, 0xD3}));  // SymbolLeftBar
    EXPECT_EQ(menuRow(v101, 135), (Bytes{0xC6, 0xE7}));
    EXPECT_EQ(menuRow(v100, 138), (Bytes{0xD4, 0xD5}));  // SymbolRightBar
    EXPECT_EQ(menuRow(v100, 153), kLambdaRow);
    EXPECT_EQ(menuRow(menuStringTable(TextPack::German, TextSide::English, 100), 153), kLambdaRow);
    EXPECT_EQ(menuRow(v101, 154), bytesOf("Wavelength"));
    const HelpPages& help100 = *helpPages(TextPack::Chinese, TextSide::English, 100);
    const HelpPages& help101 = *helpPages(TextPack::Chinese, TextSide::English, 101);
    // Even version 100 writes IconUp and IconDown by their codes 0xC9CC and 0xCFC4 in this help
    // line.
    const Bytes selectIcon = {'2', '.', 'P', 'r', 'e', 's', 's', ' ', 0xC9, 0xCC, 0xCF, 0xC4};
    for (const HelpPages* pages : {&help100, &help101}) {
        const Bytes line = helpLine(*pages, 3);
        EXPECT_EQ(Bytes(line.begin(), line.begin() + 12), selectIcon);
    }
    const Bytes setup = helpLine(help100, 6);  // "3.Select " and IconSetup by its code
    EXPECT_EQ(Bytes(setup.begin() + 9, setup.begin() + 11), (Bytes{0xB9, 0xA8}));
    // Version 100 writes IconLeft, IconRight and IconBack as cell pairs, and version 101 writes
    // them by their codes.
    EXPECT_EQ(helpLine(help100, 12),
              bytesOf(" ( \xB0\xB1Page Up \xB2\xB3Page Down \xB4\xB5Quit )"));
    EXPECT_EQ(helpLine(help101, 12),
              bytesOf(" ( \xE0\xDCPage Up \xD3\xC8Page Down \xBB\xDFQuit )"));
}

// Both page titles of the Chinese help, in every version: two spaces and
// five GB2312 characters.
TEST(TextTablesTest, ChineseHelpTitlesAreTwoSpacesAndFiveCharacters) {
    for (const auto version : kVersions) {
        const HelpPages& chinese = *helpPages(TextPack::Chinese, TextSide::Second, version);
        for (const int line : {0, 13}) {
            SCOPED_TRACE(::testing::Message() << "v" << version << " line " << line);
            const Bytes title = helpLine(chinese, line);
            // 12 bytes: two spaces and five characters of two bytes each.
            ASSERT_EQ(title.size(), 12u);
            EXPECT_EQ(Bytes(title.begin(), title.begin() + 2), bytesOf("  "));
            EXPECT_TRUE(std::all_of(title.begin() + 2, title.end(),
                                    [](auto b) { return b >= 0xA1 && b <= 0xFE; }));
        }
    }
}

TEST(TextTablesTest, HelpPagesKeepTheirFixedLines) {
    const HelpPages& english = *helpPages(TextPack::German, TextSide::English, 100);
    EXPECT_EQ(helpLine(english, 0), bytesOf("         Quick reference"));
    EXPECT_EQ(helpLine(english, 30), bytesOf("Avoid Eyes Exposed to Laser!"));
    EXPECT_EQ(helpLine(english, 37), bytesOf("Opt Logic Version and HwCfg not match"));
    EXPECT_EQ(helpLine(english, 38), bytesOf(" Traffic Signal Detected ! "));
    // A blank line is stored as one space, which keeps its first byte nonzero as
    // EveryLineAndRowKeepsItsLimitsAndTerminator requires.
    EXPECT_EQ(helpLine(english, 2), bytesOf(" "));
}

TEST(TextTablesTest, PacksThatShowTheSameEnglishHelpShareOneTable) {
    // Pointers are compared, so one stored table must serve every one of these packs; the German
    // version-102 table also serves their version-101 English help.
    const HelpPages* singleByte = helpPages(TextPack::German, TextSide::English, 102);
    for (const auto pack : {TextPack::French, TextPack::Portuguese, TextPack::Russian,
                            TextPack::Spanish, TextPack::Vietnamese, TextPack::Italian}) {
        EXPECT_EQ(helpPages(pack, TextSide::English, 101), singleByte);
    }
    EXPECT_EQ(helpPages(TextPack::Korean, TextSide::English, 102),
              helpPages(TextPack::Chinese, TextSide::English, 101));
}

// The Korean glyph set files 언어 under the GB2312 codes of 语言, so the two
// packs' language rows, and with them their whole version-101 English menu
// tables, are the same bytes.
TEST(TextTablesTest, ChineseAndKoreanShareOneEnglishMenuTableOfVersion101) {
    const auto chinese = menuStringTable(TextPack::Chinese, TextSide::English, 101);
    const auto korean = menuStringTable(TextPack::Korean, TextSide::English, 101);
    ASSERT_EQ(chinese.size(), 160 * kMenuRowBytes);
    EXPECT_TRUE(std::equal(chinese.begin(), chinese.end(), korean.begin(), korean.end()));
    // The same data pointer means one stored table rather than two equal copies.
    EXPECT_EQ(chinese.data(), korean.data());
    // After "Lang./" come the codes that the Korean set gives 언 and 어.
    EXPECT_EQ(menuRow(korean, 15), bytesOf("Lang./\xD3\xEF\xD1\xD4"));
}

// Portuguese and Vietnamese keep their own word in the language row, so their
// version-101 English menu tables differ there and nowhere else.
TEST(TextTablesTest, PortugueseAndVietnameseEnglishMenusOfVersion101DifferOnlyInRow15) {
    const auto portuguese = menuStringTable(TextPack::Portuguese, TextSide::English, 101);
    const auto vietnamese = menuStringTable(TextPack::Vietnamese, TextSide::English, 101);
    for (int row = 0; row < 160; ++row) {
        if (row == 15) {
            EXPECT_NE(menuRow(portuguese, row), menuRow(vietnamese, row));
        } else {
            EXPECT_EQ(menuRow(portuguese, row), menuRow(vietnamese, row)) << "row " << row;
        }
    }
}

// The 2-byte codes of a text in a pack with a glyph set: bytes 0xA1 and up
// come in pairs.
std::vector<std::uint16_t> glyphCodes(const Bytes& text) {
    std::vector<std::uint16_t> codes;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] >= 0xA1 && text[i + 1] >= 0xA1) {
            codes.push_back(static_cast<std::uint16_t>(text[i] << 8 | text[i + 1]));
            ++i;
        }
    }
    return codes;
}

// Reads the code of every entry, the unused ones too, so the zero code of the unused entries lands
// in the set as well.
std::set<std::uint16_t> codesOf(const GlyphSet& set) {
    std::set<std::uint16_t> codes;
    for (std::size_t at = 0; at < set.size(); at += 40) {
        codes.insert(static_cast<std::uint16_t>(set[at] << 8 | set[at + 1]));
    }
    return codes;
}

TEST(TextTablesTest, EveryGlyphCodeATextUsesHasAnEntry) {
    struct Pack {
        TextPack pack;
        GlyphSetId set;
        std::set<std::uint16_t> allowedWithoutEntry;
    };
    // In Chinese texts 0xA1A1, the full-width space, and 0xA3AE may appear without an entry.
    const Pack packs[] = {{TextPack::Chinese, GlyphSetId::Chinese, {0xA1A1, 0xA3AE}},
                          {TextPack::Korean, GlyphSetId::Korean, {}}};
    for (const Pack& checked : packs) {
        const TextPack pack = checked.pack;
        const auto& allowed = checked.allowedWithoutEntry;
        const auto entries = codesOf(glyphSet(checked.set));
        forEachTable([&](TextPack tablePack, TextSide side, std::uint32_t version) {
            if (tablePack != pack) return;
            // Skipped because its icon cells, such as 0xD2 0xD3, would be read as glyph codes.
            if (pack == TextPack::Chinese && side == TextSide::English && version == 100) return;
            std::vector<Bytes> texts;
            for (int line = 0; line < 39; ++line) {
                texts.push_back(helpLine(*helpPages(pack, side, version), line));
            }
            const auto table = menuStringTable(pack, side, version);
            for (std::size_t row = 0; row < table.size() / kMenuRowBytes; ++row) {
                texts.push_back(menuRow(table, static_cast<int>(row)));
            }
            for (const auto& text : texts) {
                for (const auto code : glyphCodes(text)) {
                    EXPECT_TRUE(entries.count(code) || allowed.count(code)) << std::hex << code;
                }
            }
        });
    }
}

}  // namespace
}  // namespace otdr::test
