#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace otdr {

// Text is UTF-8 inside the program and UTF-16 where Windows takes it.

// A path named in UTF-8, on every platform; the path type widens it for
// Windows.
inline std::filesystem::path pathFromUtf8(std::string_view utf8Path) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8Path.data()), utf8Path.size()));
}

// The conversions below exist on Windows only.

// A sequence that is not UTF-8 becomes U+FFFD.
std::wstring utf16(std::string_view utf8Text);
// None when the text is not valid UTF-8, as a file name must be.
std::optional<std::wstring> exactUtf16(std::string_view utf8Text);
std::string utf8(std::wstring_view utf16Text);

}  // namespace otdr
