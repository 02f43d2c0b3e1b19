/*
 * Finds a character's two-byte GB2312 code with iconv, converting its UTF-32LE bytes through a
 * converter opened once.
 */
#include "Gb2312.h"

#include <iconv.h>

namespace otdr {

std::optional<std::uint16_t> gb2312Code(char32_t character) {
    static const iconv_t converter = iconv_open("GB2312", "UTF-32LE");
    if (converter == reinterpret_cast<iconv_t>(-1) || character < 0x80) return std::nullopt;
    char in[4] = {static_cast<char>(character & 0xFF), static_cast<char>((character >> 8) & 0xFF),
                  static_cast<char>((character >> 16) & 0xFF), static_cast<char>(character >> 24)};
    unsigned char out[4] = {};
    char* inPointer = in;
    char* outPointer = reinterpret_cast<char*>(out);
    std::size_t inLeft = sizeof in;
    std::size_t outLeft = sizeof out;
    // Resetting the shared converter's state first keeps one call from affecting the next.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const auto converted = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    // Only output of exactly two bytes, both at least 0xA1, counts as a code; single-byte output
    // is rejected.
    if (converted == static_cast<std::size_t>(-1) || sizeof out - outLeft != 2) return std::nullopt;
    if (out[0] < 0xA1 || out[1] < 0xA1) return std::nullopt;
    return static_cast<std::uint16_t>(out[0] << 8 | out[1]);
}

}  // namespace otdr
