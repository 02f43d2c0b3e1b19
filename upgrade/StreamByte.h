#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "PortConnection.h"

namespace otdr {

// Writes byte `index` of the stream in a write of its own. Just before the
// last byte it discards whatever the instrument's side of the line has sent
// so far: the instrument says nothing while it receives and cannot report on
// its flash before that byte has reached it, so anything waiting then is
// noise, and a 100 among it would be taken for a finished flash. After the
// last byte it waits until the driver has sent it all: the instrument's
// flash reports, and the time-out that waits for them, begin only then. A
// line that stalls meanwhile fails as the write would.
bool writeStreamByte(PortConnection& port, std::span<const std::uint8_t> stream, std::size_t index);

}  // namespace otdr
