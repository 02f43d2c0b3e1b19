/*
 * Sends one stream byte; for the last byte it clears pending input first and waits afterwards for
 * the output to drain.
 */
#include "StreamByte.h"

namespace otdr {

bool writeStreamByte(PortConnection& port, std::span<const std::uint8_t> stream,
                     std::size_t index) {
    const bool last = index + 1 == stream.size();
    if (last) port.discardInput();
    if (!port.writeByte(stream[index])) return false;
    return !last || port.drainOutput();
}

}  // namespace otdr
