/*
 * Turns the state of an editable list field into a port name. selectedListPosition drops the
 * selection once the typed text differs from the entry. portNameForField prefers the selected
 * entry, then falls back to the typed text. typedPortName trims blanks and accepts COM names in
 * any case, rewritten with a capital prefix; in DevicePaths mode it also accepts absolute device
 * paths.
 */
#include "ListField.h"

#include <algorithm>
#include <cctype>

#include "AddedPorts.h"

namespace otdr {
namespace {

// The highest COM number accepted in ComNames mode.
constexpr int kHighestComNumber = 256;
// In DevicePaths mode only COM1..COM4 are accepted, because those are the names the list maps to
// devices.
constexpr int kHighestMappedComNumber = 4;
constexpr std::string_view kComPrefix = "COM";

std::string_view trimmed(std::string_view text) {
    // The cast to unsigned char keeps bytes above 127 valid input for isspace. Example: "  com3 "
    // becomes "com3".
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::string> comName(std::string_view name, int highestNumber) {
    // At least one character must follow the prefix, so "COM" alone is refused and digits.front()
    // below always exists.
    if (name.size() <= kComPrefix.size()) return std::nullopt;
    const bool prefixed = std::equal(
        kComPrefix.begin(), kComPrefix.end(), name.begin(), [](char expected, char typed) {
            return expected == std::toupper(static_cast<unsigned char>(typed));
        });
    if (!prefixed) return std::nullopt;
    const std::string_view digits = name.substr(kComPrefix.size());
    // At most three digits and no leading zero, so "COM0" and "COM01" are refused and the number
    // never exceeds 999.
    if (digits.size() > 3 || digits.front() == '0') return std::nullopt;
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    // Example: "com17" gives 17, which becomes "COM17" under a limit of 256 and nothing under a
    // limit of 4.
    if (number > highestNumber) return std::nullopt;
    return std::string(kComPrefix) + std::string(digits);
}

// Control characters and blanks inside a path are typing slips, not names.
std::optional<std::string> devicePath(std::string_view name) {
    // Needs a leading '/' and no trailing '/', so "/" and "/dev/" are refused.
    if (name.size() < 2 || name.front() != '/' || name.back() == '/') return std::nullopt;
    const bool printable = std::all_of(name.begin(), name.end(), [](char c) {
        // Accepts every byte above space except DEL, so UTF-8 bytes pass.
        return static_cast<unsigned char>(c) > ' ' && c != 0x7f;
    });
    if (!printable) return std::nullopt;
    return std::string(name);
}

}  // namespace

int selectedListPosition(int currentPosition, std::string_view fieldText,
                         std::string_view currentEntry) {
    // Example: position 2 with field "COM3" and entry "COM3" stays 2, while the field "COM3x"
    // gives -1.
    if (currentPosition < 0 || fieldText != currentEntry) return -1;
    return currentPosition;
}

std::optional<std::string> typedPortName(std::string_view fieldText, TypedPortNames accepted) {
    const std::string_view name = trimmed(fieldText);
    // Windows mode takes only COM names up to COM256 and never a path.
    if (accepted == TypedPortNames::ComNames) return comName(name, kHighestComNumber);
    // In DevicePaths mode, "COM5" is neither an accepted COM name nor a path, so it yields
    // nothing.
    if (std::optional<std::string> com = comName(name, kHighestMappedComNumber)) return com;
    return devicePath(name);
}

std::string portNameForField(int selectedPosition, std::string_view fieldText,
                             TypedPortNames accepted, const std::vector<PresentPort>& addedPorts) {
    // A selected entry wins over whatever text is in the field.
    if (std::optional<std::string> entry = portNameForPosition(selectedPosition, addedPorts)) {
        return *entry;
    }
    return typedPortName(fieldText, accepted).value_or(std::string());
}

}  // namespace otdr
