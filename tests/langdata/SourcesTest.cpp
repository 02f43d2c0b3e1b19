// The lookups that text encoders take from the generator's sources.

#include <gtest/gtest.h>

#include "Gb2312.h"
#include "LanguageSources.h"
#include "Utf8.h"

namespace otdr::test {
namespace {

class SourcesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const SourcePaths paths{OTDR_LANGDATA_DIR, OTDR_LANGDATA_FIXTURES "/texts"};
        const auto problem = loadLanguageSources(paths, sources_);
        ASSERT_FALSE(problem) << describe(*problem);
    }
    static LanguageSources sources_;
};

LanguageSources SourcesTest::sources_;

TEST_F(SourcesTest, VietnameseCellsFollowTheFontListNotTheTexts) {
    const CellFontPlan* font = sources_.font("Vietnamese");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->cellFor(U'Đ'), 0xBD);
    EXPECT_EQ(font->cellFor(U'đ'), 0xBE);
    EXPECT_EQ(font->cellFor(U'ạ'), 0xBF);
    EXPECT_EQ(font->cellFor(U'ă'), 0xC0);
    EXPECT_EQ(font->cellFor(U'ễ'), 0xD1);  // the last cell before the line symbols
    EXPECT_EQ(font->cellFor(U'ệ'), 0xDC);  // the first one after them
    EXPECT_EQ(font->cellFor(U'ỵ'), 0xFE);
    EXPECT_FALSE(font->cellFor(U'ấ'));
    EXPECT_EQ(font->cellFor(U'A'), 0x41);
}

TEST_F(SourcesTest, KoreanCodesCountUpInUnicodeOrderAroundTheFixedOnes) {
    const auto& codes = sources_.korean.codes;
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.begin()->second, 0xB0A1);  // the first syllable in Unicode order
    // 언어 stands under the GB2312 codes of 语言.
    EXPECT_EQ(sources_.korean.codeFor(U'언'), 0xD3EF);
    EXPECT_EQ(sources_.korean.codeFor(U'어'), 0xD1D4);
    std::uint16_t previous = 0;
    for (const auto& [syllable, code] : codes) {
        if (syllable == U'언' || syllable == U'어') continue;
        EXPECT_GT(code, previous) << describeLetter(syllable);
        previous = code;
    }
    EXPECT_TRUE(sources_.korean.codeFor(U'한'));
    EXPECT_FALSE(sources_.korean.codeFor(U'똠'));
}

// The counted codes step over a fixed code; a fixed code may not be an
// icon's or belong to a syllable without a glyph.
TEST(KoreanFixedCodesTest, CountedCodesStepOverThemAndFaultsAreNamed) {
    const std::vector<SubsetGlyph> subset = {{U'가', {}, {"korean.hex", 1}},
                                             {U'나', {}, {"korean.hex", 2}},
                                             {U'다', {}, {"korean.hex", 3}}};
    const std::vector<DrawnIcon> icons = {{"IconUp", 0xAC, 0xB0A3, {}, {"icons.txt", 1}}};
    const TextUsage usage;
    struct Case {
        std::vector<FixedKoreanCode> fixed;
        std::map<char32_t, std::uint16_t> codes;  // empty: the plan fails
        const char* message;
    };
    const std::vector<Case> cases = {
        {{{U'다', 0xB0A1, {"korean-codes.txt", 4}}},
         {{U'가', 0xB0A2}, {U'나', 0xB0A4}, {U'다', 0xB0A1}},
         ""},
        {{{U'나', 0xB0A3, {"korean-codes.txt", 5}}},
         {},
         "korean-codes.txt:5: error: 0xB0A3 is an icon code"},
        {{{U'라', 0xB0A1, {"korean-codes.txt", 6}}}, {}, "korean-codes.txt:6: error: U+B77C"},
    };
    for (const auto& test : cases) {
        GlyphSetPlan plan;
        const auto problem = planKoreanGlyphs({icons, subset, usage}, test.fixed, plan);
        if (test.codes.empty()) {
            ASSERT_TRUE(problem);
            EXPECT_NE(describe(*problem).find(test.message), std::string::npos)
                << describe(*problem);
            continue;
        }
        ASSERT_FALSE(problem) << describe(*problem);
        EXPECT_EQ(plan.codes, test.codes);
        EXPECT_EQ(plan.entries.size(), 4u);
    }
}

TEST_F(SourcesTest, IconsAndChineseCodesAreOfferedByName) {
    const DrawnIcon* left = sources_.icon("IconLeft");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->leftCell, 0xB0);
    EXPECT_EQ(left->glyphCode, 0xE0DC);
    EXPECT_FALSE(sources_.icon("IconLambda")->glyphCode);
    EXPECT_EQ(sources_.chinese.codeFor(U'距'), 0xBEE0);
    EXPECT_EQ(gb2312Code(U'\u3000'), 0xA1A1);  // the full-width space, which has no glyph
    EXPECT_FALSE(gb2312Code(U'A'));
}

}  // namespace
}  // namespace otdr::test
