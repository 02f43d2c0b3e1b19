/*
 * Reads menu rows and help lines out of the generated tables. Both are fixed-size records found by
 * index times record size: help records are 48 bytes and menu records are kMenuRowBytes. A
 * record's text runs to its first zero byte, or to the end of the record if it has none.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "TextTables.h"

namespace otdr::test {

inline constexpr std::size_t kHelpLineBytes = 48;

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The text of a record up to its terminating zero.
inline Bytes recordText(std::span<const std::uint8_t> record) {
    Bytes text;
    for (const auto byte : record) {
        if (byte == 0) break;
        text.push_back(byte);
    }
    return text;
}

// row must lie inside the table, since subspan past the end is undefined.
inline std::span<const std::uint8_t> menuRecord(std::span<const std::uint8_t> table, int row) {
    return table.subspan(static_cast<std::size_t>(row) * kMenuRowBytes, kMenuRowBytes);
}

inline Bytes menuRow(std::span<const std::uint8_t> table, int row) {
    return recordText(menuRecord(table, row));
}

inline Bytes helpLine(const HelpPages& pages, int line) {
    return recordText(std::span<const std::uint8_t>(pages).subspan(
        static_cast<std::size_t>(line) * kHelpLineBytes, kHelpLineBytes));
}

}  // namespace otdr::test
