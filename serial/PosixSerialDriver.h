#pragma once

#include "SerialDriver.h"

namespace otdr {

// Serial ports on Linux and other POSIX systems through termios.
class PosixSerialDriver final : public SerialDriver {
  public:
    // timeScale shortens every read time-out by that factor; only tests
    // that exercise the instrument's time-outs set it below 1.
    explicit PosixSerialDriver(double timeScale = 1.0) : timeScale_(timeScale) {}

    std::unique_ptr<SerialDevice> open(const std::string& devicePath) override;

  private:
    double timeScale_;
};

}  // namespace otdr
