#pragma once

#include "RunWatch.h"
#include "SerialDriver.h"

namespace otdr {

// Wraps the platform driver of one run: every call passes through unchanged
// and is told to the run's watch, which keeps the facts and the trace.
class TracingSerialDriver final : public SerialDriver {
  public:
    TracingSerialDriver(SerialDriver& inner, RunWatch& watch) : inner_(inner), watch_(watch) {}

    std::unique_ptr<SerialDevice> open(const std::string& devicePath) override;
    OpenFailure lastOpenFailure() const override { return inner_.lastOpenFailure(); }

  private:
    SerialDriver& inner_;
    RunWatch& watch_;
};

const char* openFailureName(OpenFailure failure);

}  // namespace otdr
