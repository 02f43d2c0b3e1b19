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
    EXPECT_EQ(font->cellFor(U'ệ'), 0xC1);
    EXPECT_FALSE(font->cellFor(U'ấ'));
    EXPECT_EQ(font->cellFor(U'A'), 0x41);
}

TEST_F(SourcesTest, KoreanCodesCountUpInUnicodeOrder) {
    const auto& codes = sources_.korean.codes;
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.begin()->second, 0xB0A1);  // the first syllable in Unicode order
    std::uint16_t previous = 0;
    for (const auto& [syllable, code] : codes) {
        EXPECT_GT(code, previous) << describeLetter(syllable);
        previous = code;
    }
    EXPECT_TRUE(sources_.korean.codeFor(U'한'));
    EXPECT_FALSE(sources_.korean.codeFor(U'똠'));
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
