/*
 * Checks where LanguagePackImage's put methods write into its 65536-byte buffer, which starts all
 * zero. Fields land as follows: the id code at 0 to 15, the version low byte first at 32, settings
 * at 65, 129 and 192 to 199, the font at 4096, glyphs from 8192 up to 40960, help pages from
 * 40960, and the two menu tables back to back from 44704. Each test fills regions with distinct
 * byte values, so a spill into a neighbour shows up as a wrong value or a nonzero gap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ByteChecks.h"
#include "LanguagePackImage.h"

namespace otdr {
namespace {

using testing::allZero;
using Bytes = LanguagePackImage::Bytes;

std::vector<std::uint8_t> filled(std::size_t size, std::uint8_t value) {
    return std::vector<std::uint8_t>(size, value);
}

TEST(LanguagePackImage, HeaderFieldsLieWhereTheInstrumentReadsThem) {
    LanguagePackImage image;
    EXPECT_EQ(image.bytes().size(), 65536u);
    EXPECT_TRUE(allZero(image.bytes(), 0, 65536));

    image.putIdCode("KXPM582907310642");
    image.putVersion(101);
    // putSettings(4, 1, 800) gives byte 65 = 4 and byte 129 = 1, then two low-byte-first words at
    // 192: a constant 2, and 800 = 0x0320, stored as 20 03.
    image.putSettings(4, 1, 800);
    const Bytes& b = image.bytes();
    EXPECT_EQ(std::string(b.begin(), b.begin() + 16), "KXPM582907310642");
    EXPECT_TRUE(allZero(b, 16, 32));
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 32, b.begin() + 36),
              (std::vector<std::uint8_t>{0x65, 0, 0, 0}));
    EXPECT_TRUE(allZero(b, 36, 65));
    EXPECT_EQ(b[65], 4);
    EXPECT_TRUE(allZero(b, 66, 129));
    EXPECT_EQ(b[129], 1);
    EXPECT_TRUE(allZero(b, 130, 192));
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 192, b.begin() + 200),
              (std::vector<std::uint8_t>{2, 0, 0, 0, 0x20, 0x03, 0, 0}));
    EXPECT_TRUE(allZero(b, 200, 65536));
}

TEST(LanguagePackImage, VersionClearsItsReservedBytesEachTime) {
    LanguagePackImage image;
    image.putIdCode("7777777777777777");
    // After an all-0xA5 version, writing 102 (0x66) must leave bytes 33 onward zero, so putVersion
    // rewrites all four bytes.
    image.putVersion(0xA5A5A5A5);
    image.putVersion(102);
    const Bytes& b = image.bytes();
    EXPECT_EQ(b[32], 0x66);
    EXPECT_TRUE(allZero(b, 33, 65536));
}

TEST(LanguagePackImage, GlyphSetStopsWhereTheHelpPagesBegin) {
    LanguagePackImage image;
    // The 40960-byte input is longer than the glyph region; only 32768 bytes are written from
    // 8192, and the rest is cut off before the help pages.
    image.putGlyphSet(filled(40960, 0xEE));
    const Bytes& b = image.bytes();
    EXPECT_TRUE(allZero(b, 0, 8192));
    EXPECT_TRUE(std::all_of(b.begin() + 8192, b.begin() + 40960, [](auto v) { return v == 0xEE; }));
    EXPECT_TRUE(allZero(b, 40960, 65536));
}

TEST(LanguagePackImage, MenuTablesFollowEachOtherAndLeaveAZeroTail) {
    struct Case {
        std::uint32_t version;
        std::size_t secondTable;
        std::size_t tailStart;
    };
    // secondTable minus 44704 is each table's size: 3696 for v100, 3840 for v101 and 5544 for
    // v102; tailStart adds it once more, e.g. 50248 + 5544 = 55792.
    for (const Case& c :
         {Case{100, 48400, 52096}, Case{101, 48544, 52384}, Case{102, 50248, 55792}}) {
        SCOPED_TRACE(c.version);
        LanguagePackImage image;
        // The filled vector is a temporary that lives to the end of the full expression, so the
        // span stays valid for the putFont call.
        image.putFont(std::span<const std::uint8_t, 4096>(filled(4096, 0x11).data(), 4096));
        const auto english = filled(c.secondTable - 44704, 0xE1);
        const auto second = filled(c.secondTable - 44704, 0x52);
        const auto help = filled(1872, 0x48);
        // One buffer serves as both help sides; only the region bounds are checked.
        image.putHelp(std::span<const std::uint8_t, 1872>(help.data(), 1872),
                      std::span<const std::uint8_t, 1872>(help.data(), 1872));
        ASSERT_TRUE(image.putMenuTables(c.version, english, second));
        const Bytes& b = image.bytes();
        EXPECT_EQ(b[4096], 0x11);
        EXPECT_EQ(b[8191], 0x11);
        EXPECT_TRUE(allZero(b, 8192, 40960));
        EXPECT_EQ(b[40960], 0x48);
        EXPECT_EQ(b[44703], 0x48);
        EXPECT_EQ(b[44704], 0xE1);
        EXPECT_EQ(b[c.secondTable - 1], 0xE1);
        EXPECT_EQ(b[c.secondTable], 0x52);
        EXPECT_EQ(b[c.tailStart - 1], 0x52);
        EXPECT_TRUE(allZero(b, c.tailStart, 65536));
    }
}

TEST(LanguagePackImage, MenuTablesOfTheWrongSizeAreNotPlaced) {
    LanguagePackImage image;
    // A v101-sized table passed with version 102, and version 103 at all, both return false and
    // leave every byte zero.
    EXPECT_FALSE(image.putMenuTables(102, filled(3840, 1), filled(3840, 1)));
    EXPECT_FALSE(image.putMenuTables(103, filled(5544, 1), filled(5544, 1)));
    EXPECT_TRUE(allZero(image.bytes(), 0, 65536));
}

}  // namespace
}  // namespace otdr
