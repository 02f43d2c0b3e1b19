#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace otdr {

// `text` as a JSON string, quotes included. Quotes, backslashes and control
// characters are escaped; bytes that are not UTF-8 (a port or file name may
// hold any byte) each become U+FFFD, so the line always parses.
std::string jsonString(std::string_view text);

// Tenths of a second as "12.3": no locale, no allocation, so that the
// interrupt handler can use it too. Returns the characters written; `out`
// needs room for kTenthsBytes.
inline constexpr std::size_t kTenthsBytes = 24;
std::size_t formatTenths(std::int64_t tenths, char* out) noexcept;

// Seconds rounded to tenths.
std::int64_t tenthsOf(double seconds) noexcept;

// One JSON object on one line, its members in the order added.
class JsonObject {
  public:
    JsonObject& text(std::string_view key, std::string_view value);
    JsonObject& number(std::string_view key, std::int64_t value);
    JsonObject& flag(std::string_view key, bool value);
    // Seconds with one decimal.
    JsonObject& seconds(std::string_view key, double value);
    // The object, closed; no line end.
    std::string line() const { return body_ + "}"; }

  private:
    void key(std::string_view name);

    std::string body_ = "{";
};

}  // namespace otdr
