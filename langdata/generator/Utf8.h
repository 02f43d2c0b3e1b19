#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace otdr {

// Nothing when the bytes are not well-formed UTF-8.
std::optional<std::u32string> decodeUtf8(std::string_view bytes);

std::string encodeUtf8(char32_t c);

// "U+00E9 é", for messages about a letter.
std::string describeLetter(char32_t c);

}  // namespace otdr
