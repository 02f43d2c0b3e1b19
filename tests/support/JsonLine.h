/*
 * Parses one line of the tool's JSON Lines output into a map from key to value, and offers lookups
 * over the parsed lines for tests. JsonLineReader walks a string_view with a single cursor.
 * object() reads the braces, keys and commas; anyValue() dispatches on the first character to
 * string(), number() or the literal words; and string() hands escapes to escape() and non-ASCII
 * bytes to utf8(). Any refusal returns nullopt at once, so callers never see a partly read object.
 * jsonLines() feeds each line through a fresh reader, and fieldText(), portObjects() and
 * eventCount() then read the resulting maps.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// A strict reader of one JSON Lines line holding one flat object (strings,
// numbers, true, false, null), for the tests of the tool's --json output:
// whatever it refuses, a JSON reader would refuse too (raw control
// characters, bad escapes, bytes that are not UTF-8, anything after the
// object).

namespace otdr::testing {

// One parsed member value. text holds a string's decoded bytes or a number's characters unchanged,
// flag is set only for Bool, and a null keeps the defaults (Null kind, empty text).
struct JsonValue {
    enum class Kind { String, Number, Bool, Null } kind = Kind::Null;
    std::string text;  // a string's value, or a number as written
    bool flag = false;

    // Matches only a String value, so a number written as 5 never equals "5"; portObjects() relies
    // on this when it compares the port member.
    bool operator==(const std::string& other) const { return kind == Kind::String && text == other; }
};

using JsonFields = std::map<std::string, JsonValue>;

class JsonLineReader {
  public:
    explicit JsonLineReader(std::string_view line) : in_(line) {}

    // Parses the whole line as one object. A repeated key, a trailing comma, or anything after the
    // closing brace other than spaces, tabs or carriage returns gives nullopt. "{}" yields an
    // empty map.
    std::optional<JsonFields> object() {
        JsonFields fields;
        if (!take('{')) return std::nullopt;
        if (!take('}')) {
            do {
                std::string key;
                JsonValue value;
                if (!string(key) || !take(':') || !anyValue(value)) return std::nullopt;
                // emplace keeps the first value and reports false on a repeated key, and that
                // refuses the line.
                if (!fields.emplace(key, value).second) return std::nullopt;
            } while (take(','));
            if (!take('}')) return std::nullopt;
        }
        // Line feeds are not skipped because getline in jsonLines() has already removed them; a
        // carriage return left by a CRLF line is skipped here.
        blanks();
        if (at_ != in_.size()) return std::nullopt;
        return fields;
    }

  private:
    void blanks() {
        while (at_ < in_.size() && (in_[at_] == ' ' || in_[at_] == '\t' || in_[at_] == '\r')) ++at_;
    }
    bool take(char c) {
        blanks();
        if (at_ >= in_.size() || in_[at_] != c) return false;
        ++at_;
        return true;
    }
    bool word(std::string_view w) {
        if (in_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    bool anyValue(JsonValue& value) {
        blanks();
        if (at_ >= in_.size()) return false;
        if (in_[at_] == '"') {
            value.kind = JsonValue::Kind::String;
            return string(value.text);
        }
        if (word("true") || word("false")) {
            value.kind = JsonValue::Kind::Bool;
            // The cursor is already past the word, so two bytes back is 'u' in "true" and 's' in
            // "false".
            value.flag = in_[at_ - 2] == 'u';
            return true;
        }
        // null leaves value at its defaults.
        if (word("null")) return true;
        return number(value);
    }
    // Accepts an optional minus, whole digits with no leading zero unless the zero stands alone,
    // and an optional fraction of at least one digit. "0", "-12" and "3.5" pass; "01", "1." and
    // ".5" fail.
    bool number(JsonValue& value) {
        const std::size_t start = at_;
        if (at_ < in_.size() && in_[at_] == '-') ++at_;
        const auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < in_.size() && in_[at_] >= '0' && in_[at_] <= '9') ++at_;
            return at_ - from;
        };
        const std::size_t whole = digits();
        // in_[at_ - whole] is the first whole digit. For "07", whole is 2 and that digit is '0',
        // so the number is refused.
        if (whole == 0 || (whole > 1 && in_[at_ - whole] == '0')) return false;
        if (at_ < in_.size() && in_[at_] == '.') {
            ++at_;
            if (digits() == 0) return false;
        }
        value.kind = JsonValue::Kind::Number;
        value.text = std::string(in_.substr(start, at_ - start));
        return true;
    }
    // Reads exactly four hex digits of either case into code; for example "00e9" gives 0xE9. Fewer
    // than four bytes left, or a non-hex character, fails.
    bool hex4(std::uint32_t& code) {
        if (at_ + 4 > in_.size()) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = in_[at_++];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return false;
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }
    // Encodes one code point as 1 to 4 UTF-8 bytes. For example, 0xE9 is below 0x800 and becomes
    // 0xC3 (0xC0 | 3) then 0xA9 (0x80 | 0x29).
    static void appendUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    bool escape(std::string& out) {
        if (at_ >= in_.size()) return false;
        const char c = in_[at_++];
        const std::string_view simple = "\"\\/bfnrt";
        const std::string_view meant = "\"\\/\b\f\n\r\t";
        // simple and meant line up by position, so the escape letter at index i maps to the
        // character at i; for example, n maps to a line feed.
        if (const auto i = simple.find(c); i != std::string_view::npos) {
            out += meant[i];
            return true;
        }
        std::uint32_t code = 0;
        if (c != 'u' || !hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!word("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, code);
        return true;
    }
    // One UTF-8 sequence, well formed, copied whole.
    bool utf8(std::string& out) {
        // Yields 0 past the end, which fails the continuation test below, so a sequence cut off by
        // the end of the line is refused.
        const auto byte = [&](std::size_t i) {
            return at_ + i < in_.size() ? static_cast<unsigned char>(in_[at_ + i]) : 0;
        };
        const unsigned char first = byte(0);
        std::uint32_t code = 0;
        std::size_t length = 0;
        // Lead bytes 0xC0 and 0xC1 are left out because they could only start an overlong two-byte
        // form; bytes from 0xF5 up also fall through to the refusal.
        if (first >= 0xC2 && first <= 0xDF) {
            length = 2;
            code = first & 0x1F;
        } else if (first >= 0xE0 && first <= 0xEF) {
            length = 3;
            code = first & 0x0F;
        } else if (first >= 0xF0 && first <= 0xF4) {
            length = 4;
            code = first & 0x07;
        } else {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(i) & 0xC0) != 0x80) return false;
            code = (code << 6) | (byte(i) & 0x3F);
        }
        // The smallest code point each length may carry; anything smaller is an overlong form. For
        // example, E0 80 80 decodes to 0, which is below 0x800.
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        // The bytes are copied as they stood in the line; code served only for the checks.
        out += in_.substr(at_, length);
        at_ += length;
        return true;
    }
    // Reads a quoted string and appends it to out. A raw byte below 0x20 fails, and so does
    // reaching the end of the line without a closing quote.
    bool string(std::string& out) {
        if (!take('"')) return false;
        while (at_ < in_.size()) {
            const auto c = static_cast<unsigned char>(in_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                ++at_;
                if (!escape(out)) return false;
            } else if (c < 0x80) {
                out += static_cast<char>(c);
                ++at_;
            } else if (!utf8(out)) {
                return false;
            }
        }
        return false;
    }

    std::string_view in_;
    std::size_t at_ = 0;
};

// Every line of `text` as an object; a line that does not parse is
// returned in `bad`.
inline std::vector<JsonFields> jsonLines(const std::string& text, std::string& bad) {
    std::vector<JsonFields> objects;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        auto object = JsonLineReader(line).object();
        // Stops at the first line that fails to parse: bad gets that line, and only the objects
        // before it are returned. When every line parses, bad is left as the caller set it.
        if (!object) {
            bad = line;
            return objects;
        }
        objects.push_back(std::move(*object));
    }
    return objects;
}

// A member as written: a string's value, a number's digits, "(absent)".
inline std::string fieldText(const JsonFields& object, const std::string& key) {
    const auto found = object.find(key);
    if (found == object.end()) return "(absent)";
    if (found->second.kind == JsonValue::Kind::Bool) return found->second.flag ? "true" : "false";
    // A null member is returned as its empty text, unlike a missing key, which gives "(absent)".
    return found->second.text;
}

// The objects of one port, in order.
inline std::vector<JsonFields> portObjects(const std::vector<JsonFields>& objects,
                                           const std::string& port) {
    std::vector<JsonFields> mine;
    for (const JsonFields& object : objects) {
        // Uses JsonValue::operator==, so only a string port member with equal text is kept.
        if (object.contains("port") && object.at("port") == port) mine.push_back(object);
    }
    return mine;
}

inline std::size_t eventCount(const std::vector<JsonFields>& objects, const std::string& event) {
    std::size_t count = 0;
    // An object with no event member yields "(absent)" from fieldText(), so it is not counted for
    // an ordinary event name.
    for (const JsonFields& object : objects) count += fieldText(object, "event") == event ? 1 : 0;
    return count;
}

}  // namespace otdr::testing
