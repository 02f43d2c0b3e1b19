#pragma once

#include "OpenPortWatch.h"
#include "PosixSystemCalls.h"
#include "SerialDriver.h"

namespace otdr {

// Serial ports on Linux and other POSIX systems through termios. A port is
// held with flock(2), which ends with the process however it ends; the
// tty's own exclusive flag is left alone, as it would outlive a killed run
// whenever another program still has the tty open.
class PosixSerialDriver final : public SerialDriver {
  public:
    // timeScale shortens every read and write time-out by that factor; only tests
    // that exercise the instrument's time-outs set it below 1. A watch, when
    // given, is told of every port this driver opens and closes.
    explicit PosixSerialDriver(double timeScale = 1.0, PosixSystemCalls calls = {},
                               OpenPortWatch* watch = nullptr)
        : timeScale_(timeScale), calls_(calls), watch_(watch) {}

    std::unique_ptr<SerialDevice> open(const std::string& devicePath) override;
    OpenFailure lastOpenFailure() const override { return lastFailure_; }

  private:
    std::unique_ptr<SerialDevice> refuse(int fd, OpenFailure why);

    double timeScale_;
    PosixSystemCalls calls_;
    OpenPortWatch* watch_;
    OpenFailure lastFailure_ = OpenFailure::None;
};

}  // namespace otdr
