/*
 * Turns planned cell fonts and glyph sets into the flat byte layouts stated in the header.
 */
#include "TableBytes.h"

namespace otdr {
namespace {

constexpr std::size_t kCellBytes = 16;
constexpr std::size_t kEntryBytes = 40;
constexpr std::size_t kEntryBitmapOffset = 8;

}  // namespace

std::vector<std::uint8_t> cellFontBytes(const CellFontPlan& font) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kCellCount * kCellBytes);
    // Each cell adds one leftByte per glyph row, cells following one another in plan order.
    for (const auto& cell : font.cells) {
        for (int y = 0; y < kGlyphRows; ++y) bytes.push_back(cell.leftByte(y));
    }
    return bytes;
}

std::vector<std::uint8_t> glyphSetBytes(const GlyphSetPlan& set) {
    // The buffer has a fixed size and starts zeroed, so entries beyond set.entries and the six
    // bytes after each code stay zero.
    std::vector<std::uint8_t> bytes(kGlyphSetEntries * kEntryBytes, 0);
    for (std::size_t k = 0; k < set.entries.size(); ++k) {
        const auto& entry = set.entries[k];
        auto* record = bytes.data() + k * kEntryBytes;
        // A code of 0xB0A1 gives bytes 0xB0, 0xA1. Row y then takes bytes 8 + 2y (left) and 9 + 2y
        // (right), so row 15 ends at byte 39.
        record[0] = static_cast<std::uint8_t>(entry.code >> 8);
        record[1] = static_cast<std::uint8_t>(entry.code & 0xFF);
        for (int y = 0; y < kGlyphRows; ++y) {
            record[kEntryBitmapOffset + 2 * static_cast<std::size_t>(y)] = entry.glyph.leftByte(y);
            record[kEntryBitmapOffset + 2 * static_cast<std::size_t>(y) + 1] =
                entry.glyph.rightByte(y);
        }
    }
    return bytes;
}

}  // namespace otdr
