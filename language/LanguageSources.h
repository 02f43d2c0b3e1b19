#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "LanguagePackImage.h"

namespace otdr {

// The built-in tables that fill the pack of one list position and version.
struct PackTables {
    std::span<const std::uint8_t, pack::kFontBytes> font;
    std::span<const std::uint8_t> glyphSet;  // empty for single-byte languages
    std::span<const std::uint8_t, pack::kHelpPagesBytes> englishHelp;
    std::span<const std::uint8_t, pack::kHelpPagesBytes> secondHelp;
    std::span<const std::uint8_t> englishMenu;
    std::span<const std::uint8_t> secondMenu;
};

// Nothing for the blank pack, for a position the catalogue does not have,
// or for a version the position's language does not exist in.
std::optional<PackTables> packTables(int position, std::uint32_t version);

}  // namespace otdr
