#pragma once

#include "OpenPortWatch.h"
#include "SerialDriver.h"

namespace otdr {

// Serial ports on Windows through the Win32 communications API, with
// synchronous (non-overlapped) reads and writes bounded by the driver's
// total read and write time-outs.
class Win32SerialDriver final : public SerialDriver {
  public:
    // A watch, when given, is told of every port this driver opens and closes.
    explicit Win32SerialDriver(OpenPortWatch* watch = nullptr) : watch_(watch) {}

    std::unique_ptr<SerialDevice> open(const std::string& devicePath) override;
    OpenFailure lastOpenFailure() const override { return lastFailure_; }

  private:
    OpenPortWatch* watch_;
    OpenFailure lastFailure_ = OpenFailure::None;
};

}  // namespace otdr
