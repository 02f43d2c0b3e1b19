/*
 * Checks the per-language bitmap fonts: each has 256 cells of 16 one-byte rows. They all share
 * blank control cells and identical ASCII, ink only their listed cells, and carry the same icon
 * cells. Accented letters must contain their base letter, and Russian lookalikes must sit in
 * alphabetical order. Most checks go through cellRow and cellIsBlank on the table returned by
 * cellFont, with the Base font or the German font as the reference to compare against.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "FontTables.h"
#include "IconTable.h"

namespace otdr::test {
namespace {

// Printable ASCII without space: 0x21 is the first inked cell and 0x7E the last, because 0x20 and
// 0x7F are blank.
constexpr unsigned kFirstAscii = 0x21;
constexpr unsigned kLastAscii = 0x7E;

// kNames is indexed by the FontId's integer value, so its order has to match the enum's.
const char* fontName(FontId font) {
    constexpr const char* kNames[] = {"Base",       "German",  "French",  "Spanish",
                                      "Portuguese", "Italian", "Russian", "Vietnamese"};
    return kNames[static_cast<int>(font)];
}

std::set<unsigned> cellsWithInk(const CellFont& font) {
    std::set<unsigned> cells;
    for (unsigned cell = 0; cell < 256; ++cell) {
        if (!cellIsBlank(font, cell)) cells.insert(cell);
    }
    return cells;
}

void addRange(std::set<unsigned>& cells, unsigned first, unsigned last) {
    for (unsigned cell = first; cell <= last; ++cell) cells.insert(cell);
}

// 4096 bytes is 256 cells times 16 rows; distinct data pointers show that no two fonts share one
// table.
TEST(CellFontTest, EachFontIsATableOfItsOwn) {
    std::set<const void*> tables;
    for (const FontId font : kAllFonts) {
        EXPECT_EQ(cellFont(font).size(), 4096u);
        tables.insert(cellFont(font).data());
    }
    EXPECT_EQ(tables.size(), kAllFonts.size());
}

TEST(CellFontTest, ControlCellsSpaceAndDeleteAreBlankInEveryFont) {
    for (const FontId font : kAllFonts) {
        for (unsigned cell = 0; cell <= 0x20; ++cell) {
            EXPECT_TRUE(cellIsBlank(cellFont(font), cell)) << fontName(font) << " cell " << cell;
        }
        EXPECT_TRUE(cellIsBlank(cellFont(font), 0x7F)) << fontName(font);
    }
}

TEST(CellFontTest, AsciiIsTheSameDesignInEveryFont) {
    const CellFont& base = cellFont(FontId::Base);
    for (const FontId font : kAllFonts) {
        for (unsigned cell = kFirstAscii; cell <= kLastAscii; ++cell) {
            for (int row = 0; row < 16; ++row) {
                ASSERT_EQ(cellRow(cellFont(font), cell, row), cellRow(base, cell, row))
                    << fontName(font) << " cell " << cell << " row " << row;
            }
        }
    }
}

// Capital A inks rows 3 to 11; the small g checks only rows 11 to 15, its descender.
TEST(CellFontTest, DocumentedCellsHaveTheirExactBytes) {
    const CellFont& font = cellFont(FontId::Base);
    const std::vector<std::uint8_t> capitalA = {0x00, 0x00, 0x00, 0x18, 0x3C, 0x66, 0x66, 0x66,
                                                0x7E, 0x66, 0x66, 0x66, 0x00, 0x00, 0x00, 0x00};
    for (int row = 0; row < 16; ++row) EXPECT_EQ(cellRow(font, 0x41, row), capitalA[row]) << row;

    const std::vector<std::uint8_t> smallGTail = {0x3E, 0x06, 0x06, 0x7C, 0x7C};
    for (int row = 11; row < 16; ++row) {
        EXPECT_EQ(cellRow(font, 0x67, row), smallGTail[static_cast<std::size_t>(row - 11)]) << row;
    }
}

TEST(CellFontTest, ZeroHasAnInnerStrokeThatTheLetterOLacks) {
    const CellFont& font = cellFont(FontId::Base);
    constexpr std::uint8_t kInnerColumns = 0x18;  // pixels 3 and 4
    bool zeroHasInner = false;
    // Rows 5 to 9 are the middle of the glyph, where the zero's inner stroke is.
    for (int row = 5; row <= 9; ++row) {
        zeroHasInner = zeroHasInner || (cellRow(font, '0', row) & kInnerColumns);
        EXPECT_EQ(cellRow(font, 'O', row) & kInnerColumns, 0) << row;
    }
    EXPECT_TRUE(zeroHasInner);
}

// The cells each font inks: ASCII, the icon cells and its own letters, no more
// and no fewer.
TEST(CellFontTest, InkStaysInTheCellsListedForEachFont) {
    std::set<unsigned> ascii;
    addRange(ascii, kFirstAscii, kLastAscii);
    std::set<unsigned> shared = ascii;
    // Both icon ranges are shared by every font except Base, which inks ASCII only.
    addRange(shared, 0x96, 0xB7);
    addRange(shared, 0xD2, 0xDB);
    // The letter ranges never overlap the icon ranges; for example, the three Russian ranges hold
    // 22, 26 and 16 cells, 64 in all, and Italian adds nothing to the shared set.
    const std::vector<std::pair<FontId, std::vector<std::pair<unsigned, unsigned>>>> letters = {
        {FontId::German, {{0x80, 0x86}}},
        {FontId::French, {{0x80, 0x86}}},
        {FontId::Spanish, {{0x80, 0x8C}}},
        {FontId::Portuguese, {{0x80, 0x91}}},
        {FontId::Italian, {}},
        {FontId::Russian, {{0x80, 0x95}, {0xB8, 0xD1}, {0xDC, 0xEB}}},
        {FontId::Vietnamese, {{0xBD, 0xD1}, {0xDC, 0xFE}}},  // all 56 cells
    };
    EXPECT_EQ(cellsWithInk(cellFont(FontId::Base)), ascii);
    for (const auto& [font, ranges] : letters) {
        std::set<unsigned> expected = shared;
        for (const auto& [first, last] : ranges) addRange(expected, first, last);
        EXPECT_EQ(cellsWithInk(cellFont(font)), expected) << fontName(font);
    }
}

TEST(CellFontTest, IconCellsAreTheSameInEveryFontThatCarriesThem) {
    // German is the reference for icons; its pair of cells at leftCell and leftCell + 1 must not
    // be entirely blank.
    const CellFont& reference = cellFont(FontId::German);
    for (const auto& icon : kIconContracts) {
        EXPECT_FALSE(cellIsBlank(reference, icon.leftCell) &&
                     cellIsBlank(reference, icon.leftCell + 1u))
            << icon.name;
        for (const FontId font : kFontsWithIcons) {
            for (const unsigned cell : {unsigned{icon.leftCell}, icon.leftCell + 1u}) {
                for (int row = 0; row < 16; ++row) {
                    ASSERT_EQ(cellRow(cellFont(font), cell, row), cellRow(reference, cell, row))
                        << icon.name << " in the " << fontName(font) << " font";
                }
            }
        }
    }
}

// Where a letter is the base letter plus a mark, the base must survive whole
// and an accent above must keep an empty row between itself and the letter.
enum class Mark { Above, Below, Inside };

// cell is the marked letter, baseCell the plain letter it is built on, and mark where the added
// strokes may go.
struct MarkedLetter {
    FontId font;
    unsigned cell;
    unsigned baseCell;
    Mark mark;
};

TEST(CellFontTest, MarkedLettersKeepTheirBaseLetterWhole) {
    const std::vector<MarkedLetter> letters = {
        {FontId::German, 0x81, 'A', Mark::Above},       // Ä
        {FontId::German, 0x85, 'u', Mark::Above},       // ü
        {FontId::French, 0x80, 'E', Mark::Above},       // É
        {FontId::French, 0x84, 'c', Mark::Below},       // ç
        {FontId::Spanish, 0x87, 'N', Mark::Above},      // Ñ
        {FontId::Portuguese, 0x82, 'a', Mark::Above},   // â
        {FontId::Portuguese, 0x87, 'C', Mark::Below},   // Ç
        {FontId::Russian, 0x8C, 'E', Mark::Above},      // Ё
        {FontId::Vietnamese, 0xBD, 'D', Mark::Inside},  // Đ
        {FontId::Vietnamese, 0xBE, 'd', Mark::Inside},  // đ
    };
    for (const auto& letter : letters) {
        const CellFont& font = cellFont(letter.font);
        // These start values are replaced by the first and last inked rows of the base letter.
        int baseTop = 16;
        int baseBottom = -1;
        for (int row = 0; row < 16; ++row) {
            if (cellRow(font, letter.baseCell, row) == 0) continue;
            baseTop = std::min(baseTop, row);
            baseBottom = row;
        }
        bool added = false;
        for (int row = 0; row < 16; ++row) {
            const auto base = cellRow(font, letter.baseCell, row);
            const auto marked = cellRow(font, letter.cell, row);
            // Every pixel of the base row must still be set in the marked row.
            EXPECT_EQ(marked & base, base) << fontName(letter.font) << " " << letter.cell;
            if (marked == base) continue;
            added = true;
            if (letter.mark == Mark::Above) {
                // Row < baseTop - 1 keeps one blank row between the accent and the letter: with
                // baseTop 3, the accent may use rows 0 and 1 only.
                EXPECT_LT(row, baseTop - 1) << letter.cell;
            }
            if (letter.mark == Mark::Below) {
                // An Inside mark is checked only for keeping the base whole, not for where its
                // strokes sit.
                EXPECT_GT(row, baseBottom) << letter.cell;
            }
        }
        // A marked cell identical to its base would pass the checks above, so at least one row
        // must differ.
        EXPECT_TRUE(added) << fontName(letter.font) << " " << letter.cell;
    }
}

// The Cyrillic letters that share a Latin shape reveal the alphabetical order.
TEST(CellFontTest, RussianLettersStandInAlphabeticalOrder) {
    // Capitals and small letters alternate, so 0x80 and 0x81 are A and a, and 0x84 matches B
    // because it follows four cells for the first two letter pairs.
    const std::vector<std::pair<unsigned, char>> lookalikes = {
        {0x80, 'A'}, {0x81, 'a'}, {0x84, 'B'}, {0x8A, 'E'}, {0x8B, 'e'}, {0x90, '3'}, {0xB8, 'K'},
        {0xBC, 'M'}, {0xBE, 'H'}, {0xC0, 'O'}, {0xC1, 'o'}, {0xC4, 'P'}, {0xC5, 'p'}, {0xC6, 'C'},
        {0xC7, 'c'}, {0xC8, 'T'}, {0xCB, 'y'}, {0xCE, 'X'}, {0xCF, 'x'},
    };
    const CellFont& font = cellFont(FontId::Russian);
    for (const auto& [cell, latin] : lookalikes) {
        for (int row = 0; row < 16; ++row) {
            ASSERT_EQ(cellRow(font, cell, row), cellRow(font, static_cast<unsigned>(latin), row))
                << "cell " << cell << " should look like " << latin;
        }
    }
}

}  // namespace
}  // namespace otdr::test
