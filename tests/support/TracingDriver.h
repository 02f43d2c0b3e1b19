#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SerialDriver.h"

namespace otdr::testing {

// Wraps a driver and logs the port's life (open, purge, close) into a log
// shared with a RecordingHost; reads and writes pass through unlogged.
class TracingDriver : public SerialDriver {
  public:
    TracingDriver(SerialDriver& inner, std::vector<std::string>& log) : inner_(inner), log_(log) {}

    std::unique_ptr<SerialDevice> open(const std::string& devicePath) override {
        auto device = inner_.open(devicePath);
        log_.push_back(device ? "port open" : "port open failed");
        if (!device) return nullptr;
        return std::make_unique<Device>(std::move(device), log_);
    }

  private:
    class Device : public SerialDevice {
      public:
        Device(std::unique_ptr<SerialDevice> inner, std::vector<std::string>& log)
            : inner_(std::move(inner)), log_(log) {}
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
            return inner_->read(buffer, count, received);
        }
        bool write(const std::uint8_t* bytes, std::size_t count) override {
            return inner_->write(bytes, count);
        }
        bool drainOutput() override {
            log_.push_back("port drain");
            return inner_->drainOutput();
        }
        void purgeInput() override {
            log_.push_back("port purge");
            inner_->purgeInput();
        }

      private:
        std::unique_ptr<SerialDevice> inner_;
        std::vector<std::string>& log_;
    };

    SerialDriver& inner_;
    std::vector<std::string>& log_;
};

}  // namespace otdr::testing
