#pragma once

#include <cstdint>

namespace otdr {

// Told of each port a driver opens and of its closing, by the system's own
// handle (a descriptor on POSIX, a HANDLE's bits on Windows), so that a
// handler that ends the process can reach the ports without the driver.
// Both calls come from the thread that opens or closes the port; closing()
// comes before the handle is given back to the system.
class OpenPortWatch {
  public:
    virtual ~OpenPortWatch() = default;
    virtual void opened(std::intptr_t handle) noexcept = 0;
    virtual void closing(std::intptr_t handle) noexcept = 0;
};

}  // namespace otdr
