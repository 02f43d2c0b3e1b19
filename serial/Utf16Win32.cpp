/*
 * Converts between UTF-8 and UTF-16 with the Win32 code-page calls, each time asking first for the
 * output length and then converting into a string of exactly that size.
 */
#include <windows.h>

#include "Utf16.h"

namespace otdr {
namespace {

std::optional<std::wstring> toUtf16(std::string_view utf8Text, DWORD flags) {
    // A zero-length input makes the Win32 call return 0, which would read as failure.
    if (utf8Text.empty()) return std::wstring();
    const int size = static_cast<int>(utf8Text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, flags, utf8Text.data(), size, nullptr, 0);
    // With MB_ERR_INVALID_CHARS an invalid sequence makes this 0, so exactUtf16 gives nullopt;
    // with no flags it is replaced and counted instead.
    if (length <= 0) return std::nullopt;
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, flags, utf8Text.data(), size, text.data(), length) !=
        length) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::wstring utf16(std::string_view utf8Text) { return toUtf16(utf8Text, 0).value_or(L""); }

std::optional<std::wstring> exactUtf16(std::string_view utf8Text) {
    return toUtf16(utf8Text, MB_ERR_INVALID_CHARS);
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
