#pragma once

// The index of the text tables, defined in the source that otdr_langdata_gen
// writes. Packs that share a table point at the same bytes.

#include <cstddef>
#include <cstdint>

#include "TextTables.h"

namespace otdr::textdata {

struct HelpEntry {
    TextPack pack;
    TextSide side;
    std::uint32_t version;
    const HelpPages* pages;
};

struct MenuEntry {
    TextPack pack;
    TextSide side;
    std::uint32_t version;
    const std::uint8_t* bytes;
    std::size_t size;
};

extern const HelpEntry kHelpEntries[];
extern const std::size_t kHelpEntryCount;
extern const MenuEntry kMenuEntries[];
extern const std::size_t kMenuEntryCount;

}  // namespace otdr::textdata
