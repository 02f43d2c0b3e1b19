#pragma once

#include <array>
#include <cstdint>

namespace otdr {

inline constexpr int kGlyphRows = 16;
inline constexpr int kCellWidth = 8;
inline constexpr int kWideWidth = 16;

// A bitmap of 16 rows and 8 or 16 columns. Column x of a row is bit 15 - x,
// so the left half of a row is its high byte whatever the width.
struct Glyph {
    int width = kCellWidth;
    std::array<std::uint16_t, kGlyphRows> rows{};

    bool ink(int x, int y) const { return (rows[static_cast<std::size_t>(y)] >> (15 - x)) & 1; }
    void setInk(int x, int y) {
        rows[static_cast<std::size_t>(y)] |= std::uint16_t(1u << (15 - x));
    }
    std::uint8_t leftByte(int y) const { return rows[static_cast<std::size_t>(y)] >> 8; }
    std::uint8_t rightByte(int y) const { return rows[static_cast<std::size_t>(y)] & 0xFF; }
    bool operator==(const Glyph&) const = default;
};

}  // namespace otdr
