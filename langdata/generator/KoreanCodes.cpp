/*
 * Reads the file of fixed Korean codes, one '<syllable> <code>' line each, into a list in file
 * order. Each line is parsed and range-checked and then compared with every earlier entry, so each
 * syllable and each code may appear only once.
 */
#include "KoreanCodes.h"

#include <cstdio>

#include "GlyphSetPlan.h"
#include "Utf8.h"

namespace otdr {
namespace {

bool isKoreanCode(unsigned code) {
    const unsigned second = code & 0xFF;
    // The range bounds limit the first byte to 0xB0-0xF6, but a code such as 0xB100 lies inside
    // them, so the second byte is checked on its own.
    return code >= kFirstKoreanCode && code <= kLastKoreanCode && second >= 0xA1 && second <= 0xFE;
}

std::string hexCode(unsigned code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

const FixedKoreanCode* findEarlier(const std::vector<FixedKoreanCode>& codes,
                                   const FixedKoreanCode& entry) {
    for (const auto& earlier : codes) {
        // An entry clashes with an earlier one that has the same syllable or the same code, and
        // the first clash found is returned.
        if (earlier.syllable == entry.syllable || earlier.code == entry.code) return &earlier;
    }
    return nullptr;
}

std::optional<Diagnostic> parseLine(const std::string& line, const SourceLocation& where,
                                    FixedKoreanCode& entry) {
    const auto words = splitWords(line);
    if (words.size() != 2)
        return Diagnostic{where, "expected: <syllable> <code>, such as 언 0xD3EF"};
    const auto syllable = decodeUtf8(words[0]);
    const auto code = parseHex(words[1]);
    // A word that does not decode to exactly one code point, or a code that is not hex, gets the
    // same usage message as a wrong word count.
    if (!syllable || syllable->size() != 1 || !code) {
        return Diagnostic{where, "expected: <syllable> <code>, such as 언 0xD3EF"};
    }
    if (!isKoreanCode(*code)) {
        return Diagnostic{where, hexCode(*code) + " lies outside the Korean codes " +
                                     hexCode(kFirstKoreanCode) + "-" + hexCode(kLastKoreanCode) +
                                     " (second byte 0xA1-0xFE)"};
    }
    entry = {(*syllable)[0], static_cast<std::uint16_t>(*code), where};
    return std::nullopt;
}

}  // namespace

std::optional<Diagnostic> parseKoreanCodes(const SourceFile& file,
                                           std::vector<FixedKoreanCode>& codes) {
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        if (isCommentOrBlank(file.lines[i])) continue;
        FixedKoreanCode entry;
        if (auto problem = parseLine(file.lines[i], file.at(static_cast<int>(i) + 1), entry)) {
            return problem;
        }
        if (const auto* earlier = findEarlier(codes, entry)) {
            return Diagnostic{entry.where, describeLetter(earlier->syllable) + " " +
                                               hexCode(earlier->code) +
                                               " is given already at line " +
                                               std::to_string(earlier->where.line)};
        }
        codes.push_back(entry);
    }
    return std::nullopt;
}

}  // namespace otdr
