#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "LanguageSources.h"

namespace otdr {

// One finished table: help pages (39 lines of 48 bytes) or a menu string
// table (24-byte rows), for one pack, side and version.
struct TextTable {
    std::string pack;  // second language, as in packs.txt
    bool english = false;
    bool help = false;
    int version = 0;
    std::vector<std::uint8_t> bytes;
};

// Reads <texts>/packs.txt and every file it names, derives the menu tables of
// versions 100 and 101 from those of version 102, encodes every text for its
// pack and checks the limits. Any fault names its file and line.
std::optional<Diagnostic> buildTextTables(const LanguageSources& sources,
                                          const std::filesystem::path& texts,
                                          std::vector<TextTable>& tables);

}  // namespace otdr
