#include "ArgumentErrors.h"

#include <algorithm>
#include <cctype>

namespace otdr {
namespace {

const CLI::App* subcommandNamed(const CLI::App& app, const std::string& word) {
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->check_name(word)) return command;
    }
    return nullptr;
}

// "--port=COM1" is the option "--port".
std::string optionName(const std::string& word) { return word.substr(0, word.find('=')); }

bool isOption(const std::string& word) { return word.size() > 1 && word.front() == '-'; }

// Whether the option takes the next word as its value.
bool takesValue(const CLI::Option& option, const std::string& word) {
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
        if (word == "--") break;
        if (!isOption(word)) {
            if (command) continue;
            command = subcommandNamed(app, word);
            // An unknown subcommand is the first thing to say.
            if (!command) return std::nullopt;
            continue;
        }
        const std::string name = optionName(word);
        const CLI::Option* option = command ? command->get_option_no_throw(name) : nullptr;
        if (!option) option = app.get_option_no_throw(name);
        if (option) {
            if (takesValue(*option, word)) ++i;
            continue;
        }
        if (const CLI::App* owner = command ? nullptr : subcommandWithOption(app, name)) {
            return "Option " + name + " goes after the subcommand, as in: otdr-upgrade-cli " +
                   owner->get_name() + " " + name + " ...";
        }
        return "Unknown option: " + name;
    }
    return std::nullopt;
}

CLI::Validator notEmpty() {
    return CLI::Validator(
        [](const std::string& text) { return text.empty() ? std::string("is empty") : ""; },
        "TEXT");
}

CLI::Validator decimalDigits() {
    return CLI::Validator(
        [](const std::string& text) {
            const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) != 0;
            });
            return digits ? std::string() : "'" + text + "' is not a decimal number";
        },
        "NUMBER");
}

}  // namespace otdr
