/*
 * Finds help pages and menu string tables in the generated index by pack, side and version,
 * scanning in order and returning the first match, or null or an empty span when none matches.
 */
#include "TextTables.h"

#include "TextTableData.h"

namespace otdr {

const HelpPages* helpPages(TextPack pack, TextSide side, std::uint32_t version) {
    for (std::size_t i = 0; i < textdata::kHelpEntryCount; ++i) {
        const auto& entry = textdata::kHelpEntries[i];
        if (entry.pack == pack && entry.side == side && entry.version == version) {
            return entry.pages;
        }
    }
    return nullptr;
}

std::span<const std::uint8_t> menuStringTable(TextPack pack, TextSide side, std::uint32_t version) {
    for (std::size_t i = 0; i < textdata::kMenuEntryCount; ++i) {
        const auto& entry = textdata::kMenuEntries[i];
        if (entry.pack == pack && entry.side == side && entry.version == version) {
            return {entry.bytes, entry.size};
        }
    }
    return {};
}

}  // namespace otdr
