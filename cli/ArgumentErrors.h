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

// A plain decimal number, so that "0x64" or "" are not taken for one.
CLI::Validator decimalDigits();

}  // namespace otdr
