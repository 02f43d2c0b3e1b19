#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PortListing.h"

namespace otdr {

// Finds the serial ports present; the windows take it as a parameter so a
// test can show them ports of its own.
using PortDiscovery = std::function<std::vector<PresentPort>()>;

// The port list's entries below "COM1".."COM4": the ports present that
// none of those four already opens, read again whenever asked.
class AddedPorts {
  public:
    explicit AddedPorts(PortDiscovery discovery);

    // Reads the ports present again; true when the entries changed.
    bool refresh();

    const std::vector<PresentPort>& ports() const { return ports_; }
    std::vector<std::string> entryTexts() const;

    // Where a selection at oldPosition stands after the last refresh: the
    // same port's position, or -1 when its added port has gone.
    int positionAfterRefresh(int oldPosition) const;

  private:
    PortDiscovery discovery_;
    std::vector<PresentPort> ports_;
    std::vector<PresentPort> previous_;
};

// The port that a list position names, counting the added entries after the
// four fixed ones; nothing for a position outside the list.
std::optional<std::string> portNameForPosition(int position,
                                               const std::vector<PresentPort>& addedPorts);

}  // namespace otdr
