/*
 * Writes bytes as two-digit lowercase hex separated by single spaces; {0x6d, 0x0a} gives "6d 0a",
 * and no bytes give an empty string.
 */
#include "LineFacts.h"

#include <cstdio>

namespace otdr {

std::string hexBytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    char digits[4];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        if (!text.empty()) text += ' ';
        text += digits;
    }
    return text;
}

}  // namespace otdr
