#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "LanguagePackImage.h"

namespace otdr {

inline constexpr int kCataloguePositions = 10;
inline constexpr const char* kLanguageVersionCaption = "Language Version";

// What one position of the language list puts into a pack.
struct CatalogueEntry {
    const char* shortName;       // for the command line: zh, es, ...
    const char* secondLanguage;  // in English, for people
    const char* idCode;
    bool writesSettings;
    std::uint8_t languageCode;
    std::uint8_t glyphSetFlag;
    std::uint32_t glyphSetValue;
    bool acceptsVersion100;
    const char* version100Refusal;  // when it does not
};

// Null for a position the catalogue does not have (such as -1, no selection).
const CatalogueEntry* catalogueEntry(int position);

// The position of a short name (zh, es, ...) or of its number "0".."9".
std::optional<int> positionForName(const std::string& name);

// The pack versions an instrument may ask for.
inline constexpr bool isPackVersion(std::int64_t version) {
    return version == 100 || version == 101 || version == 102;
}

// Either a filled image or the text of the refusal, shown with the caption
// kLanguageVersionCaption.
struct Assembly {
    std::optional<std::string> refusal;
};

// Lays out the pack of a list position for an accepted pack version.
Assembly assembleLanguagePack(int position, std::uint32_t version, LanguagePackImage& image);

}  // namespace otdr
