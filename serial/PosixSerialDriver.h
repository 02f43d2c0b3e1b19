#pragma once

#include "PosixSystemCalls.h"
#include "SerialDriver.h"

namespace otdr {

// Serial ports on Linux and other POSIX systems through termios.
class PosixSerialDriver final : public SerialDriver {
  public:
    // timeScale shortens every read time-out by that factor; only tests
    // that exercise the instrument's time-outs set it below 1.
    explicit PosixSerialDriver(double timeScale = 1.0, PosixSystemCalls calls = {})
        : timeScale_(timeScale), calls_(calls) {}

    std::unique_ptr<SerialDevice> open(const std::string& devicePath) override;

  private:
    double timeScale_;
    PosixSystemCalls calls_;
};

}  // namespace otdr
