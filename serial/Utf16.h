#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace otdr {

// Text is UTF-8 inside the program and UTF-16 where Windows takes it. The
// conversions exist on Windows only.

// A sequence that is not UTF-8 becomes U+FFFD.
std::wstring utf16(std::string_view utf8Text);
// None when the text is not valid UTF-8, as a file name must be.
std::optional<std::wstring> exactUtf16(std::string_view utf8Text);
std::string utf8(std::wstring_view utf16Text);

}  // namespace otdr
