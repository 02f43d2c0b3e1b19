/*
 * Checks the command-line words ahead of the CLI11 parser and builds validators for option values.
 * argumentError walks the words and takes the first non-option word as the subcommand. It looks
 * each option up on that subcommand and then on the top-level app, and skips the next word when
 * the option takes a value. emptyPortError scans every --port value for blank list items. Each
 * validator returns an empty string for accepted text and an error message otherwise.
 */
#include "ArgumentErrors.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string_view>

namespace otdr {
namespace {

const CLI::App* subcommandNamed(const CLI::App& app, const std::string& word) {
    // Subcommands are searched in the order the app returns them, and the first whose name matches
    // wins.
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->check_name(word)) return command;
    }
    return nullptr;
}

// "--port=COM1" is the option "--port".
std::string optionName(const std::string& word) { return word.substr(0, word.find('=')); }

// A lone "-" does not count as an option, so it is taken as a positional word.
bool isOption(const std::string& word) { return word.size() > 1 && word.front() == '-'; }

// Whether the option takes the next word as its value.
bool takesValue(const CLI::Option& option, const std::string& word) {
    // An inline value such as --port=COM1 consumes no further word, but "--port COM1" skips COM1.
    return word.find('=') == std::string::npos && option.get_items_expected_min() > 0;
}

// The subcommand that knows this option, for the hint on where it goes.
const CLI::App* subcommandWithOption(const CLI::App& app, const std::string& name) {
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->get_option_no_throw(name)) return command;
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> argumentError(const CLI::App& app,
                                         const std::vector<std::string>& arguments) {
    const CLI::App* command = nullptr;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // Words after "--" are positional, so nothing past it is checked.
        if (word == "--") break;
        if (!isOption(word)) {
            // Only the first non-option word picks the subcommand; later ones are positionals such
            // as the firmware file.
            if (command) continue;
            command = subcommandNamed(app, word);
            // An unknown subcommand is the first thing to say.
            if (!command) return std::nullopt;
            continue;
        }
        const std::string name = optionName(word);
        // Subcommand options are looked up first and then the app's own, so an app-level option is
        // accepted on either side of the subcommand.
        const CLI::Option* option = command ? command->get_option_no_throw(name) : nullptr;
        if (!option) option = app.get_option_no_throw(name);
        if (option) {
            if (takesValue(*option, word)) ++i;
            continue;
        }
        // Before any subcommand, an option that some subcommand knows gets a hint naming it;
        // "--port COM1 firmware" would name firmware, if firmware defines --port.
        if (const CLI::App* owner = command ? nullptr : subcommandWithOption(app, name)) {
            return "Option " + name + " goes after the subcommand, as in: otdr-upgrade-cli " +
                   owner->get_name() + " " + name + " ...";
        }
        return "Unknown option: " + name;
    }
    return std::nullopt;
}

CLI::Validator notEmpty() {
    // CLI11 treats an empty string from the function as acceptance and any other text as the error
    // to report.
    return CLI::Validator(
        [](const std::string& text) { return text.empty() ? std::string("is empty") : ""; },
        "TEXT");
}

namespace {

bool allDigits(const std::string& text) {
    // An empty text counts as not all digits, because the !text.empty() test comes first; all_of
    // alone would pass it.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

bool isBlank(const std::string& text) {
    // This is true for an empty text too, which is how an empty port item is caught.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

std::string notDecimal(const std::string& text) { return "'" + text + "' is not a decimal number"; }

}  // namespace

CLI::Validator decimalDigits() {
    return CLI::Validator(
        [](const std::string& text) { return allDigits(text) ? std::string() : notDecimal(text); },
        "NUMBER");
}

CLI::Validator decimalOneOf(std::vector<unsigned> allowed) {
    std::string names;
    for (const unsigned value : allowed) {
        // The allowed values are joined once up front; {9600, 115200} gives "9600, 115200".
        names += (names.empty() ? "" : ", ") + std::to_string(value);
    }
    return CLI::Validator(
        [allowed, names](const std::string& text) {
            if (!allDigits(text)) return notDecimal(text);
            const bool known = std::any_of(allowed.begin(), allowed.end(),
                                           [&](unsigned a) { return text == std::to_string(a); });
            return known ? std::string() : "'" + text + "' is not one of " + names;
        },
        "NUMBER");
}

std::optional<std::string> emptyPortError(const std::vector<std::string>& arguments) {
    constexpr std::string_view kPort = "--port";
    // The scan stops at "--", because words after it are not options.
    for (std::size_t i = 0; i < arguments.size() && arguments[i] != "--"; ++i) {
        const std::string& word = arguments[i];
        std::string value;
        // A trailing --port with no next word is skipped and left to the parser.
        if (word == kPort && i + 1 < arguments.size()) {
            value = arguments[++i];
        } else if (word.starts_with(std::string(kPort) + "=")) {
            value = word.substr(kPort.size() + 1);
        } else {
            continue;
        }
        // The added comma makes getline yield the last item even when it is empty: "" gives one
        // empty item, and "COM1," gives "COM1" and then "".
        std::istringstream items(value + ",");
        for (std::string item; std::getline(items, item, ',');) {
            if (!isBlank(item)) continue;
            return "--port: '" + value +
                   "' holds no port name or an empty one; name each port, such as COM1 or "
                   "/dev/ttyUSB0, or list them as COM1,COM2";
        }
    }
    return std::nullopt;
}

}  // namespace otdr
