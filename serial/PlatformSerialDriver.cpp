#include "PlatformSerialDriver.h"

#ifdef _WIN32
#include "Win32SerialDriver.h"
#else
#include "PosixSerialDriver.h"
#endif

namespace otdr {

std::shared_ptr<SerialDriver> makePlatformSerialDriver() {
#ifdef _WIN32
    return std::make_shared<Win32SerialDriver>();
#else
    return std::make_shared<PosixSerialDriver>();
#endif
}

}  // namespace otdr
