#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "SimulatedInstrument.h"

namespace otdr::sim {

// "10,5@200,100": progress bytes 0..255, each optionally after a delay in
// milliseconds. Nothing when an item is not of that form.
std::optional<std::vector<ProgressStep>> parseProgressList(std::string_view text);

}  // namespace otdr::sim
