#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace otdr {

inline constexpr std::size_t kHelpPagesBytes = 1872;  // 39 lines of 48 bytes
inline constexpr std::size_t kMenuRowBytes = 24;

// The language sets whose texts the tool carries, each English plus one
// second language.
enum class TextPack {
    Chinese,
    Spanish,
    Portuguese,
    Russian,
    German,
    Italian,
    Korean,
    French,
    Vietnamese
};
enum class TextSide { English, Second };

using HelpPages = std::array<std::uint8_t, kHelpPagesBytes>;

// The help pages of a pack in the pack's own encoding, or null where the
// pack has none for that version.
const HelpPages* helpPages(TextPack pack, TextSide side, std::uint32_t version);

// A menu string table (24-byte rows: 154, 160 or 231 for version 100, 101 or
// 102), or an empty span where the pack has none for that version.
std::span<const std::uint8_t> menuStringTable(TextPack pack, TextSide side, std::uint32_t version);

}  // namespace otdr
