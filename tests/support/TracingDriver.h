#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SerialDriver.h"

namespace otdr::testing {

// What becomes of the line once the tool has seen its output sent.
enum class AfterDrain { LineStays, LineGoes };

// Wraps a driver and logs the port's life (open, purge, drain, close) into a
// log shared with a RecordingHost; reads and writes pass through unlogged.
// With AfterDrain::LineGoes every read after a drain fails as on a vanished
// line: the fault lands in the flash wait, never earlier. (An instrument
// that hangs up after its last byte may go while the tool still watches its
// output queue empty, which ends the run in the stream instead.)
class TracingDriver : public SerialDriver {
  public:
    TracingDriver(SerialDriver& inner, std::vector<std::string>& log,
                  AfterDrain afterDrain = AfterDrain::LineStays)
        : inner_(inner), log_(log), afterDrain_(afterDrain) {}

    std::unique_ptr<SerialDevice> open(const std::string& devicePath) override {
        auto device = inner_.open(devicePath);
        log_.push_back(device ? "port open" : "port open failed");
        if (!device) return nullptr;
        return std::make_unique<Device>(std::move(device), log_, afterDrain_);
    }

  private:
    class Device : public SerialDevice {
      public:
        Device(std::unique_ptr<SerialDevice> inner, std::vector<std::string>& log,
               AfterDrain afterDrain)
            : inner_(std::move(inner)), log_(log), afterDrain_(afterDrain) {}
        ~Device() override {
            inner_.reset();
            log_.push_back("port close");
        }
        bool getLineSettings(LineSettings& s) override { return inner_->getLineSettings(s); }
        bool setLineSettings(const LineSettings& s) override { return inner_->setLineSettings(s); }
        bool setQueueSizes(std::uint32_t in, std::uint32_t out) override {
            return inner_->setQueueSizes(in, out);
        }
        bool getProperties(DriverProperties& p) override { return inner_->getProperties(p); }
        bool setTimeouts(const Timeouts& t) override { return inner_->setTimeouts(t); }
        bool read(std::uint8_t* buffer, std::size_t count, std::size_t& received) override {
            if (lineGone_) {
                received = 0;
                return false;
            }
            return inner_->read(buffer, count, received);
        }
        bool write(const std::uint8_t* bytes, std::size_t count) override {
            return inner_->write(bytes, count);
        }
        bool drainOutput() override {
            log_.push_back("port drain");
            const bool sent = inner_->drainOutput();
            lineGone_ = sent && afterDrain_ == AfterDrain::LineGoes;
            return sent;
        }
        void purgeInput() override {
            log_.push_back("port purge");
            inner_->purgeInput();
        }

      private:
        std::unique_ptr<SerialDevice> inner_;
        std::vector<std::string>& log_;
        AfterDrain afterDrain_;
        bool lineGone_ = false;
    };

    SerialDriver& inner_;
    std::vector<std::string>& log_;
    AfterDrain afterDrain_;
};

}  // namespace otdr::testing
