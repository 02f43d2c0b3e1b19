/*
 * Turns text into JSON strings, putting U+FFFD in place of each byte that does not begin
 * well-formed UTF-8. Also formats tenths of a second without allocating, and builds one JSON
 * object member by member. JsonObject keeps its text so far, starting at "{"; each member adds a
 * comma when needed, the escaped key and the value, and line() closes it.
 */
#include "JsonText.h"

#include <cmath>

namespace otdr {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";
constexpr char kHexDigits[] = "0123456789abcdef";

// Length of the well-formed UTF-8 sequence at the start of `text`, 0 when
// its first byte starts none: overlong forms, surrogates and values past
// U+10FFFF are not well formed.
std::size_t sequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        // Only the second byte's range changes: E0 needs A0 or more (else overlong) and ED at most
        // 9F (else a surrogate); F0 and F4 below do the same for overlong forms and values past
        // U+10FFFF.
        if (first == 0xE0) low = 0xA0;
        if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text fails here, before any missing byte is read.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

void appendEscapedAscii(std::string& out, char c) {
    if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        out += "\\u00";
        out += kHexDigits[(c >> 4) & 0xF];
        out += kHexDigits[c & 0xF];
    } else {
        out += c;
    }
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    while (!text.empty()) {
        const std::size_t length = sequenceLength(text);
        if (length == 0) {
            out += kReplacement;
            // Only one byte is skipped, so a cut sequence E2 82 becomes two replacement
            // characters.
            text.remove_prefix(1);
        } else if (length == 1) {
            appendEscapedAscii(out, text[0]);
            text.remove_prefix(1);
        } else {
            out += text.substr(0, length);
            text.remove_prefix(length);
        }
    }
    out += '"';
    return out;
}

// The sign is written once, and the whole part always has a digit: -123 gives "-12.3", and 5 gives
// "0.5".
std::size_t formatTenths(std::int64_t tenths, char* out) noexcept {
    std::size_t length = 0;
    if (tenths < 0) {
        out[length++] = '-';
        tenths = -tenths;
    }
    char digits[kTenthsBytes];
    std::size_t count = 0;
    std::int64_t whole = tenths / 10;
    do {
        digits[count++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (count > 0) out[length++] = digits[--count];
    out[length++] = '.';
    out[length++] = static_cast<char>('0' + tenths % 10);
    return length;
}

// 2.34 s gives 23 tenths, so seconds() writes 2.3.
std::int64_t tenthsOf(double seconds) noexcept { return std::llround(seconds * 10.0); }

void JsonObject::key(std::string_view name) {
    // A body of only "{" has no member yet; every later member is preceded by a comma.
    if (body_.size() > 1) body_ += ',';
    body_ += jsonString(name);
    body_ += ':';
}

JsonObject& JsonObject::text(std::string_view name, std::string_view value) {
    key(name);
    body_ += jsonString(value);
    return *this;
}

JsonObject& JsonObject::number(std::string_view name, std::int64_t value) {
    key(name);
    body_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::flag(std::string_view name, bool value) {
    key(name);
    body_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::seconds(std::string_view name, double value) {
    key(name);
    char digits[kTenthsBytes];
    body_.append(digits, formatTenths(tenthsOf(value), digits));
    return *this;
}

}  // namespace otdr
