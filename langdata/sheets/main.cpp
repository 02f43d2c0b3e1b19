// Renders every cell font and glyph set, and the texts of every pack, as PNG
// sheets for people to check.

#include <cstdio>
#include <filesystem>

#include "FontSheets.h"
#include "TextSheets.h"

namespace {

// One text sheet to draw: language is the file suffix, name goes into the title, font draws single
// bytes, and glyphs is null for packs without two-byte codes.
struct Pack {
    otdr::TextPack pack;
    const char* language;
    const char* name;
    otdr::FontId font;
    const otdr::GlyphSet* glyphs;
};

// Writes texts-<language>.png for each of the nine packs and returns false if any write failed,
// after trying all of them.
bool writeTextSheets(const std::filesystem::path& folder) {
    // Only the Chinese and Korean packs get a glyph set, and both draw their other bytes with the
    // base font.
    const otdr::GlyphSet* chinese = &otdr::glyphSet(otdr::GlyphSetId::Chinese);
    const otdr::GlyphSet* korean = &otdr::glyphSet(otdr::GlyphSetId::Korean);
    const Pack packs[] = {
        {otdr::TextPack::Chinese, "zh", "Chinese", otdr::FontId::Base, chinese},
        {otdr::TextPack::Spanish, "es", "Spanish", otdr::FontId::Spanish, nullptr},
        {otdr::TextPack::Portuguese, "pt", "Portuguese", otdr::FontId::Portuguese, nullptr},
        {otdr::TextPack::Russian, "ru", "Russian", otdr::FontId::Russian, nullptr},
        {otdr::TextPack::German, "de", "German", otdr::FontId::German, nullptr},
        {otdr::TextPack::Italian, "it", "Italian", otdr::FontId::Italian, nullptr},
        {otdr::TextPack::Korean, "ko", "Korean", otdr::FontId::Base, korean},
        {otdr::TextPack::French, "fr", "French", otdr::FontId::French, nullptr},
        {otdr::TextPack::Vietnamese, "vi", "Vietnamese", otdr::FontId::Vietnamese, nullptr}};
    // Matches the "version 102" in the titles, so the sheets show the largest menu tables (231
    // rows).
    constexpr std::uint32_t kVersion = 102;
    bool ok = true;
    for (const auto& pack : packs) {
        const otdr::PackTexts texts{
            std::string(pack.name) + " pack, version 102",
            {&otdr::cellFont(pack.font), pack.glyphs},
            otdr::helpPages(pack.pack, otdr::TextSide::English, kVersion),
            otdr::helpPages(pack.pack, otdr::TextSide::Second, kVersion),
            otdr::menuStringTable(pack.pack, otdr::TextSide::English, kVersion),
            otdr::menuStringTable(pack.pack, otdr::TextSide::Second, kVersion)};
        // writePng is called before ok is tested, so a failed sheet does not stop the rest being
        // written.
        ok = otdr::writePng(otdr::textSheet(texts),
                            (folder / (std::string("texts-") + pack.language + ".png")).string()) &&
             ok;
    }
    return ok;
}

}  // namespace

// Exits with 2 on wrong arguments, 1 if any sheet could not be written, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: otdr_langdata_sheets <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // This overload throws std::filesystem::filesystem_error if the folder cannot be made.
    std::filesystem::create_directories(folder);
    struct Font {
        otdr::FontId id;
        const char* name;
    };
    // Each of the eight cell fonts is written as font-<name>.png.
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
    // The two glyph sets have their own sheets, written beside the font sheets.
    ok = otdr::writePng(
             otdr::glyphSetSheet(otdr::glyphSet(otdr::GlyphSetId::Chinese), "Chinese glyph set"),
             (folder / "glyphs-Chinese.png").string()) &&
         ok;
    ok = otdr::writePng(
             otdr::glyphSetSheet(otdr::glyphSet(otdr::GlyphSetId::Korean), "Korean glyph set"),
             (folder / "glyphs-Korean.png").string()) &&
         ok;
    ok = writeTextSheets(folder) && ok;
    // One message covers every failed sheet; it does not say which.
    if (!ok) std::fprintf(stderr, "could not write the sheets into %s\n", argv[1]);
    return ok ? 0 : 1;
}
