#pragma once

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
    // that exercise the instrument's time-outs set it below 1.
    explicit PosixSerialDriver(double timeScale = 1.0, PosixSystemCalls calls = {})
        : timeScale_(timeScale), calls_(calls) {}

    std::unique_ptr<SerialDevice> open(const std::string& devicePath) override;
    OpenFailure lastOpenFailure() const override { return lastFailure_; }

  private:
    std::unique_ptr<SerialDevice> refuse(int fd, OpenFailure why);

    double timeScale_;
    PosixSystemCalls calls_;
    OpenFailure lastFailure_ = OpenFailure::None;
};

// For the handler of a signal that ends the process; both are
// async-signal-safe. The first throws away the input pending on every port
// this process has open, so the next runs start on quiet lines, and the
// output not yet sent, so an instrument gets nothing more of a stopped run;
// ending the process closes them. Closing them here would pull a port from under a run
// still writing on another thread. The second tells whether a port was
// opened at all.
void discardQueuesOfOpenPorts() noexcept;
bool portWasOpened() noexcept;

}  // namespace otdr
