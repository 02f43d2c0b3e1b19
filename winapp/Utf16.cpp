/*
 * Converts between UTF-8 and UTF-16 with the Windows conversion functions. Each direction makes
 * two calls: the first measures the length of the result, and the second converts into a string of
 * exactly that size.
 */
#include "Utf16.h"

#include <windows.h>

namespace otdr {

std::wstring utf16(std::string_view utf8Text) {
    // An empty input returns at once, because the API treats a zero input length as an error.
    if (utf8Text.empty()) return {};
    const int size = static_cast<int>(utf8Text.size());
    // An explicit size is passed rather than -1, so no terminating NUL is counted and the result
    // has no trailing L'\0'.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), size, text.data(), length);
    return text;
}

std::string utf8(std::wstring_view utf16Text) {
    if (utf16Text.empty()) return {};
    const int size = static_cast<int>(utf16Text.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16Text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16Text.data(), size, text.data(), length, nullptr,
                          nullptr);
    return text;
}

}  // namespace otdr
