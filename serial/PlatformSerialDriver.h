#pragma once

#include <memory>

#include "SerialDriver.h"

namespace otdr {

// The serial driver of the system this program was built for.
std::shared_ptr<SerialDriver> makePlatformSerialDriver();

}  // namespace otdr
