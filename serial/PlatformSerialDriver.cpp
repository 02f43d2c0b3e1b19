/*
 * Chooses the serial driver for the system at build time and hands it the optional port watch.
 */
#include "PlatformSerialDriver.h"

#ifdef _WIN32
#include "Win32SerialDriver.h"
#else
#include "PosixSerialDriver.h"
#endif

namespace otdr {

std::shared_ptr<SerialDriver> makePlatformSerialDriver(OpenPortWatch* watch) {
#ifdef _WIN32
    return std::make_shared<Win32SerialDriver>(watch);
#else
    return std::make_shared<PosixSerialDriver>(1.0, PosixSystemCalls{}, watch);
#endif
}

}  // namespace otdr
