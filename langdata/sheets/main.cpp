// Renders every cell font and glyph set as a PNG sheet for people to check.

#include <cstdio>
#include <filesystem>

#include "FontSheets.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: otdr_langdata_sheets <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    struct Font {
        otdr::FontId id;
        const char* name;
    };
    const Font fonts[] = {{otdr::FontId::Base, "Base"},
                          {otdr::FontId::German, "German"},
                          {otdr::FontId::French, "French"},
                          {otdr::FontId::Spanish, "Spanish"},
                          {otdr::FontId::Portuguese, "Portuguese"},
                          {otdr::FontId::Italian, "Italian"},
                          {otdr::FontId::Russian, "Russian"},
                          {otdr::FontId::Vietnamese, "Vietnamese"}};
    bool ok = true;
    for (const auto& font : fonts) {
        const auto sheet =
            otdr::cellFontSheet(otdr::cellFont(font.id), std::string(font.name) + " font");
        ok = otdr::writePng(sheet,
                            (folder / (std::string("font-") + font.name + ".png")).string()) &&
             ok;
    }
    ok = otdr::writePng(
             otdr::glyphSetSheet(otdr::glyphSet(otdr::GlyphSetId::Chinese), "Chinese glyph set"),
             (folder / "glyphs-Chinese.png").string()) &&
         ok;
    ok = otdr::writePng(
             otdr::glyphSetSheet(otdr::glyphSet(otdr::GlyphSetId::Korean), "Korean glyph set"),
             (folder / "glyphs-Korean.png").string()) &&
         ok;
    if (!ok) std::fprintf(stderr, "could not write the sheets into %s\n", argv[1]);
    return ok ? 0 : 1;
}
