#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "FontTables.h"
#include "TextTables.h"

namespace otdr {

// Where each item of a language pack lies. The instrument reads the pack by
// these offsets, so they are its contract.
namespace pack {

inline constexpr std::size_t kImageBytes = 65536;
inline constexpr std::size_t kIdCodeOffset = 0;
inline constexpr std::size_t kIdCodeBytes = 16;
inline constexpr std::size_t kVersionOffset = 32;
inline constexpr std::size_t kVersionReservedEnd = 64;
inline constexpr std::size_t kSettingsByte0Offset = 64;
inline constexpr std::size_t kLanguageCodeOffset = 65;
inline constexpr std::size_t kSettingsByte1Offset = 128;
inline constexpr std::size_t kGlyphSetFlagOffset = 129;
inline constexpr std::size_t kSettingsWordOffset = 192;
inline constexpr std::size_t kGlyphSetValueOffset = 196;
inline constexpr std::uint32_t kSettingsWord = 2;
inline constexpr std::size_t kFontOffset = 4096;
inline constexpr std::size_t kFontBytes = kCellFontBytes;
inline constexpr std::size_t kGlyphRegionOffset = 8192;
inline constexpr std::size_t kGlyphRegionBytes = 32768;
inline constexpr std::size_t kHelpPagesBytes = otdr::kHelpPagesBytes;
inline constexpr std::size_t kEnglishHelpOffset = 40960;
inline constexpr std::size_t kSecondHelpOffset = kEnglishHelpOffset + kHelpPagesBytes;
inline constexpr std::size_t kEnglishMenuOffset = kSecondHelpOffset + kHelpPagesBytes;
inline constexpr std::size_t kMenuRowBytes = otdr::kMenuRowBytes;

static_assert(kFontBytes == 4096 && kHelpPagesBytes == 1872 && kMenuRowBytes == 24);
static_assert(kFontOffset + kFontBytes == kGlyphRegionOffset);
static_assert(kGlyphRegionOffset + kGlyphRegionBytes == kEnglishHelpOffset);
static_assert(kSecondHelpOffset == 42832 && kEnglishMenuOffset == 44704);

// Menu rows per pack version; the only part of the layout that changes.
constexpr std::size_t menuRows(std::uint32_t version) {
    return version == 100 ? 154 : version == 101 ? 160 : version == 102 ? 231 : 0;
}
constexpr std::size_t menuTableBytes(std::uint32_t version) {
    return menuRows(version) * kMenuRowBytes;
}

static_assert(menuTableBytes(100) == 3696 && menuTableBytes(101) == 3840 &&
              menuTableBytes(102) == 5544);
static_assert(kEnglishMenuOffset + 2 * menuTableBytes(102) <= kImageBytes);

}  // namespace pack

// The 65,536-byte block a language upgrade sends. It starts all zero, and
// each operation writes only its own region.
class LanguagePackImage {
  public:
    using Bytes = std::array<std::uint8_t, pack::kImageBytes>;

    LanguagePackImage() : bytes_{} {}

    void putIdCode(std::string_view code);
    void putVersion(std::uint32_t version);
    void putSettings(std::uint8_t languageCode, std::uint8_t glyphSetFlag,
                     std::uint32_t glyphSetValue);
    void putFont(std::span<const std::uint8_t, pack::kFontBytes> font);
    // Only the region's 32,768 bytes are taken; the rest of a glyph set
    // would land where the help and menu tables belong.
    void putGlyphSet(std::span<const std::uint8_t> glyphSet);
    void putHelp(std::span<const std::uint8_t, pack::kHelpPagesBytes> english,
                 std::span<const std::uint8_t, pack::kHelpPagesBytes> second);
    // Both tables must be menuTableBytes(version) long.
    bool putMenuTables(std::uint32_t version, std::span<const std::uint8_t> english,
                       std::span<const std::uint8_t> second);

    const Bytes& bytes() const { return bytes_; }

  private:
    void putLittleEndian(std::size_t offset, std::uint32_t value);

    Bytes bytes_;
};

}  // namespace otdr
