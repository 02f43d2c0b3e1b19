#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "SourceFile.h"

namespace otdr {

// A Korean syllable filed under a code of its own rather than the next code
// counted up from 0xB0A1.
struct FixedKoreanCode {
    char32_t syllable = 0;
    std::uint16_t code = 0;
    SourceLocation where;
};

// Reads lines of "<syllable> <code>" ("언 0xD3EF"). Fails on a code outside
// the Korean range (first byte 0xB0-0xF6, second byte 0xA1-0xFE) and on a
// syllable or code given twice.
std::optional<Diagnostic> parseKoreanCodes(const SourceFile& file,
                                           std::vector<FixedKoreanCode>& codes);

}  // namespace otdr
