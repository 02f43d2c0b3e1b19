#pragma once

#include "SerialDriver.h"

namespace otdr {

// Serial ports on Windows through the Win32 communications API, with
// synchronous (non-overlapped) reads and writes bounded by the driver's
// total read and write time-outs.
class Win32SerialDriver final : public SerialDriver {
  public:
    std::unique_ptr<SerialDevice> open(const std::string& devicePath) override;
    OpenFailure lastOpenFailure() const override { return lastFailure_; }

  private:
    OpenFailure lastFailure_ = OpenFailure::None;
};

// For a console control handler that ends the process: throws away the
// input pending on every port this process has open, and the output not
// yet sent, so an instrument gets nothing more of a stopped run. Ending the
// process closes them.
void discardQueuesOfOpenPorts() noexcept;

}  // namespace otdr
