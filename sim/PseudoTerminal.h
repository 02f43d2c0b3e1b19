#pragma once

#include <string>

namespace otdr::sim {

// A pseudo-terminal whose far end is held open and raw, so that the line
// stays up between two runs of the tool. devicePath is empty when it could
// not be made; the caller closes the two descriptors.
struct PseudoTerminal {
    int master = -1;
    int slave = -1;
    std::string devicePath;
};

PseudoTerminal openPseudoTerminal();

}  // namespace otdr::sim
