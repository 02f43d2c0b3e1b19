#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace otdr {

// A line that says what is wrong with the arguments where the parser's own
// would mislead: an option nobody knows, or one placed before the
// subcommand it belongs to. Nothing when neither is the case.
std::optional<std::string> argumentError(const CLI::App& app,
                                         const std::vector<std::string>& arguments);

// A text that must name something: a file, a port, a version.
CLI::Validator notEmpty();

// A plain decimal number, so that "0x64", "abc" or "" are not taken for
// one.
CLI::Validator decimalDigits();

// A plain decimal number that is one of `allowed`, written as it is
// ("0100" is not taken for 100).
CLI::Validator decimalOneOf(std::vector<unsigned> allowed);

// A line for a --port whose value, or an item of whose list, is empty or
// blank ("", " ", ",", "COM1,,COM2"); the parser would drop such an item
// and take the next word for a port. Nothing when every port has a name.
std::optional<std::string> emptyPortError(const std::vector<std::string>& arguments);

}  // namespace otdr
