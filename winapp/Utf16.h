#pragma once

#include <string>
#include <string_view>

namespace otdr {

// Text is UTF-8 inside the program and UTF-16 where Windows takes it.
std::wstring utf16(std::string_view utf8Text);
std::string utf8(std::wstring_view utf16Text);

}  // namespace otdr
