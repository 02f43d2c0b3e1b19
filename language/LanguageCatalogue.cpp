/*
 * Holds the ten positions of the language list, each with the ID code, settings and version rules
 * of its pack, and builds a pack image from one position. A position is found by number with
 * catalogueEntry or by short name with positionForName. assembleLanguagePack checks the position
 * and version before it touches the image, then writes the header, and for every position except
 * the blank one also writes the settings and the tables from packTables.
 */
#include "LanguageCatalogue.h"

#include <array>

#include "LanguageSources.h"
#include "TransferTexts.h"

namespace otdr {
namespace {

// Written by every position except the blank pack.
constexpr const char* kInstrumentIdCode = "KXPM582907310642";
constexpr const char* kBlankIdCode = "7777777777777777";
// Given only to the two positions with a glyph set, zh and ko, together with glyph set flag 1.
constexpr std::uint32_t kGlyphSetValue = 800;
constexpr const char* kMissingTablesText = "The tool has no language tables for this pack.";
constexpr const char* kNoLanguageText =
    "No language selected! Choose a language pair in the language list.";

// Fields follow CatalogueEntry: short name, language, ID code, writesSettings, language code,
// glyph set flag and value, acceptsVersion100 and refusal text. The order must match kSources,
// where position 6 is also the blank pack. Only zh, de and blank accept version 100.
constexpr std::array<CatalogueEntry, kCataloguePositions> kCatalogue = {{
    {"zh", "Simplified Chinese", kInstrumentIdCode, true, 1, 1, kGlyphSetValue, true, nullptr},
    {"es", "Spanish", kInstrumentIdCode, true, 4, 0, 0, false,
     "Spanish Start From V101, Not V100 !"},
    {"pt", "Portuguese", kInstrumentIdCode, true, 7, 0, 0, false,
     "Portuguese Start From V101, Not V100 !"},
    {"ru", "Russian", kInstrumentIdCode, true, 6, 0, 0, false,
     "Russian Start From V101, Not V100 !"},
    {"de", "German", kInstrumentIdCode, true, 3, 0, 0, true, nullptr},
    {"it", "Italian", kInstrumentIdCode, true, 11, 0, 0, false,
     "Italiano Start From V101, Not V100 !"},
    {"blank", "none (blank pack)", kBlankIdCode, false, 0, 0, 0, true, nullptr},
    {"ko", "Korean", kInstrumentIdCode, true, 8, 1, kGlyphSetValue, false,
     "Korea Start From V101, Not V100 !"},
    {"fr", "French", kInstrumentIdCode, true, 5, 0, 0, false, "Franch Start From V101, Not V100 !"},
    {"vi", "Vietnamese", kInstrumentIdCode, true, 13, 0, 0, false,
     "Vietnamese Start From V101, Not V100 !"},
}};

}  // namespace

const CatalogueEntry* catalogueEntry(int position) {
    // Rejects -1 (no selection) and anything from 10 up.
    if (position < 0 || position >= kCataloguePositions) return nullptr;
    return &kCatalogue[static_cast<std::size_t>(position)];
}

// Matches the short name or the exact decimal form of the position, so "7" matches but "07" does
// not; the first match wins.
std::optional<int> positionForName(const std::string& name) {
    for (int position = 0; position < kCataloguePositions; ++position) {
        if (name == kCatalogue[static_cast<std::size_t>(position)].shortName ||
            name == std::to_string(position)) {
            return position;
        }
    }
    return std::nullopt;
}

Assembly assembleLanguagePack(int position, std::uint32_t version, LanguagePackImage& image) {
    // Without a position there is nothing to put in the pack; sending the
    // bare header would replace the instrument's languages with nothing.
    const CatalogueEntry* entry = catalogueEntry(position);
    if (!entry) return {kNoLanguageText};
    // The version is checked before the version 100 rule, so an unknown version always gets the
    // unsupported-version text.
    if (!isPackVersion(version)) {
        return {texts::withNumber(texts::kUnsupportedVersionText, static_cast<int>(version))};
    }
    if (version == 100 && !entry->acceptsVersion100) return {entry->version100Refusal};

    // Every refusal above leaves the image untouched; from here it is reset to all zeros, so
    // nothing from an earlier pack remains.
    image = LanguagePackImage();
    image.putIdCode(entry->idCode);
    image.putVersion(version);
    // The blank pack carries only the ID code and version; all of its other regions stay zero.
    if (!entry->writesSettings) return {};

    image.putSettings(entry->languageCode, entry->glyphSetFlag, entry->glyphSetValue);
    const std::optional<PackTables> tables = packTables(position, version);
    // This refusal comes after the settings are written, so the image is then only partly filled.
    if (!tables) return {kMissingTablesText};
    image.putFont(tables->font);
    image.putGlyphSet(tables->glyphSet);
    image.putHelp(tables->englishHelp, tables->secondHelp);
    image.putMenuTables(version, tables->englishMenu, tables->secondMenu);
    return {};
}

}  // namespace otdr
