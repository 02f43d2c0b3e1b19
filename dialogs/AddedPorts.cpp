/*
 * Keeps the port list's entries that follow the fixed COM entries. refresh() asks the discovery
 * function for the ports present and drops any whose device a fixed entry already opens. It keeps
 * the list it replaced in previous_, so positionAfterRefresh can map an old selection onto the new
 * list by port name. portNameForPosition turns a list position back into a name, trying the fixed
 * entries first. positionAfterRefresh describes only the most recent refresh.
 */
#include "AddedPorts.h"

#include <algorithm>

#include "DialogResources.h"
#include "PortNames.h"

namespace otdr {
namespace {

// Positions 0..3 are the fixed entries, and added ports start at position 4.
constexpr int kFixedEntries = static_cast<int>(kPortEntries.size());

bool fixedEntryOpens(const PresentPort& port) {
    // Device paths are compared rather than names, so a present port that opens the same device as
    // a fixed entry under another name is also dropped.
    const std::optional<std::string> device = devicePathForPortName(port.name);
    return std::any_of(kPortEntries.begin(), kPortEntries.end(),
                       [&](const char* entry) { return devicePathForPortName(entry) == device; });
}

}  // namespace

AddedPorts::AddedPorts(PortDiscovery discovery) : discovery_(std::move(discovery)) {}

bool AddedPorts::refresh() {
    // Without a discovery function the added list is simply empty.
    std::vector<PresentPort> present = discovery_ ? discovery_() : std::vector<PresentPort>();
    std::erase_if(present, fixedEntryOpens);
    previous_ = std::move(ports_);
    ports_ = std::move(present);
    // Changes in content or in order both count as a change.
    return ports_ != previous_;
}

std::vector<std::string> AddedPorts::entryTexts() const {
    std::vector<std::string> texts;
    for (const PresentPort& port : ports_) texts.push_back(describedPortName(port));
    return texts;
}

int AddedPorts::positionAfterRefresh(int oldPosition) const {
    // Negative positions (no selection) and fixed positions keep their place. Example: old
    // position 5 is previous_[1]; if that name is now ports_[0], the result is 4.
    if (oldPosition < kFixedEntries) return oldPosition;
    const auto index = static_cast<std::size_t>(oldPosition - kFixedEntries);
    if (index >= previous_.size()) return -1;
    const auto found = std::find_if(ports_.begin(), ports_.end(), [&](const PresentPort& port) {
        return port.name == previous_[index].name;
    });
    if (found == ports_.end()) return -1;
    return kFixedEntries + static_cast<int>(found - ports_.begin());
}

std::optional<std::string> portNameForPosition(int position,
                                               const std::vector<PresentPort>& addedPorts) {
    // Position -1 and any fixed position that gives no name both end at the next check. Example:
    // with 3 added ports, position 6 names the third port and position 7 gives nothing.
    if (std::optional<std::string> fixed = comNameForPosition(position)) return fixed;
    if (position < kFixedEntries) return std::nullopt;
    const auto index = static_cast<std::size_t>(position - kFixedEntries);
    if (index >= addedPorts.size()) return std::nullopt;
    return addedPorts[index].name;
}

}  // namespace otdr
