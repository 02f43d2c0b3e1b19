/*
 * Parses a comma-separated list of progress steps, each a byte value with an optional '@' and a
 * delay in milliseconds. parseProgressList skips empty items, so "10,,20" and a trailing comma are
 * accepted. It returns nothing if any item fails parseStep, and empty text gives an empty list.
 */
#include "ProgressList.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace otdr::sim {
namespace {

// The whole of `text` as a decimal number within [0, most].
std::optional<long long> wholeNumber(std::string_view text, long long most) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An empty part, as before '@' in "@200" or after it in "5@", fails here, as does "5x"; "-3"
    // parses and is then refused by the range check.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 0 || value > most) return std::nullopt;
    return value;
}

std::optional<ProgressStep> parseStep(std::string_view item) {
    const auto at = item.find('@');
    const auto value = wholeNumber(item.substr(0, at), std::numeric_limits<std::uint8_t>::max());
    if (!value) return std::nullopt;
    ProgressStep step{static_cast<std::uint8_t>(*value)};
    if (at == std::string_view::npos) return step;
    const auto delay = wholeNumber(item.substr(at + 1), std::numeric_limits<int>::max());
    if (!delay) return std::nullopt;
    step.delayBefore = std::chrono::milliseconds(*delay);
    return step;
}

}  // namespace

std::optional<std::vector<ProgressStep>> parseProgressList(std::string_view text) {
    std::vector<ProgressStep> steps;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (item.empty()) continue;
        const auto step = parseStep(item);
        if (!step) return std::nullopt;
        steps.push_back(*step);
    }
    return steps;
}

}  // namespace otdr::sim
