#include "StreamByte.h"

namespace otdr {

bool writeStreamByte(PortConnection& port, std::span<const std::uint8_t> stream,
                     std::size_t index) {
    if (index + 1 == stream.size()) port.discardInput();
    return port.writeByte(stream[index]);
}

}  // namespace otdr
