/*
 * Writes each part of a language pack into its fixed region of a 65,536-byte array at the offsets
 * in pack. The put methods touch only their own ranges, so their order does not matter, and
 * multi-byte words are stored least significant byte first.
 */
#include "LanguagePackImage.h"

#include <algorithm>

namespace otdr {

// For example, 102 is stored as 66 00 00 00. The offset must leave four bytes inside the array.
void LanguagePackImage::putLittleEndian(std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Codes longer than 16 bytes are cut to 16. The terminating zero then lands at byte 16, inside the
// gap before the version at byte 32.
void LanguagePackImage::putIdCode(std::string_view code) {
    const std::size_t length = std::min(code.size(), pack::kIdCodeBytes);
    std::copy_n(code.begin(), length, bytes_.begin() + pack::kIdCodeOffset);
    bytes_[pack::kIdCodeOffset + length] = 0;
}

void LanguagePackImage::putVersion(std::uint32_t version) {
    putLittleEndian(pack::kVersionOffset, version);
    // Clears bytes 36 to 63, the rest of the version's reserved area.
    std::fill(bytes_.begin() + pack::kVersionOffset + 4, bytes_.begin() + pack::kVersionReservedEnd,
              0);
}

void LanguagePackImage::putSettings(std::uint8_t languageCode, std::uint8_t glyphSetFlag,
                                    std::uint32_t glyphSetValue) {
    bytes_[pack::kSettingsByte0Offset] = 0;
    bytes_[pack::kLanguageCodeOffset] = languageCode;
    bytes_[pack::kSettingsByte1Offset] = 0;
    bytes_[pack::kGlyphSetFlagOffset] = glyphSetFlag;
    // Bytes 192-195 always hold kSettingsWord, and the glyph set value follows at 196.
    putLittleEndian(pack::kSettingsWordOffset, pack::kSettingsWord);
    putLittleEndian(pack::kGlyphSetValueOffset, glyphSetValue);
}

// The span's fixed 4096 size fills the font region exactly, ending where the glyph region starts
// at 8192.
void LanguagePackImage::putFont(std::span<const std::uint8_t, pack::kFontBytes> font) {
    std::copy(font.begin(), font.end(), bytes_.begin() + pack::kFontOffset);
}

void LanguagePackImage::putGlyphSet(std::span<const std::uint8_t> glyphSet) {
    // An empty glyph set writes nothing, so the region stays zero for single-byte languages.
    const std::size_t length = std::min(glyphSet.size(), pack::kGlyphRegionBytes);
    std::copy_n(glyphSet.begin(), length, bytes_.begin() + pack::kGlyphRegionOffset);
}

void LanguagePackImage::putHelp(std::span<const std::uint8_t, pack::kHelpPagesBytes> english,
                                std::span<const std::uint8_t, pack::kHelpPagesBytes> second) {
    std::copy(english.begin(), english.end(), bytes_.begin() + pack::kEnglishHelpOffset);
    // The second pages start straight after the first, 40960 + 1872 = 42832.
    std::copy(second.begin(), second.end(), bytes_.begin() + pack::kSecondHelpOffset);
}

bool LanguagePackImage::putMenuTables(std::uint32_t version, std::span<const std::uint8_t> english,
                                      std::span<const std::uint8_t> second) {
    const std::size_t size = pack::menuTableBytes(version);
    // An unknown version (size 0) or a table of the wrong length writes nothing and returns false.
    if (size == 0 || english.size() != size || second.size() != size) return false;
    std::copy(english.begin(), english.end(), bytes_.begin() + pack::kEnglishMenuOffset);
    // The second table follows the first; for version 102 they span 44704-50247 and 50248-55791.
    std::copy(second.begin(), second.end(), bytes_.begin() + pack::kEnglishMenuOffset + size);
    return true;
}

}  // namespace otdr
