#pragma once

#include <memory>

#include "OpenPortWatch.h"
#include "SerialDriver.h"

namespace otdr {

// The serial driver of the system this program was built for; `watch`,
// when given, is told of every port it opens and closes.
std::shared_ptr<SerialDriver> makePlatformSerialDriver(OpenPortWatch* watch = nullptr);

}  // namespace otdr
