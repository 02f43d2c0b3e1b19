#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "FailStep.h"
#include "SerialDriver.h"

namespace otdr::testing {

// An in-memory driver: reads come from `input` and run out of time at once
// when it is empty; writes go to `written` unless the n-th write fails.
class FakeDriver : public SerialDriver {
  public:
    explicit FakeDriver(std::vector<std::string>& log) : log_(log) {}

    FailStep failAt = FailStep::None;
    int failWriteNumber = -1;  // zero-based count of write calls
    bool failReads = false;
    bool failDrain = false;
    std::deque<std::uint8_t> input;
    // What the instrument sends once the tool has discarded its input,
    // such as the flash reports after the stream.
    std::deque<std::uint8_t> inputAfterPurge;
    // What it sends only once the tool's output has all left the driver:
    // an instrument that reports its flash after the last byte has come.
    std::deque<std::uint8_t> inputAfterDrain;

    std::vector<std::string> openedPaths;
    int liveDevices = 0;
    int writeCalls = 0;
    std::vector<std::uint8_t> written;
    LineSettings applied{};
    Timeouts timeouts{};
    int lineSettingsReads = 0;

    std::unique_ptr<SerialDevice> open(const std::string& devicePath) override {
        openedPaths.push_back(devicePath);
        if (failAt == FailStep::Open) return nullptr;
        log_.push_back("port open");
        return std::make_unique<Device>(*this);
    }

  private:
    class Device : public SerialDevice {
      public:
        explicit Device(FakeDriver& driver) : d_(driver) { ++d_.liveDevices; }
        ~Device() override {
            --d_.liveDevices;
            d_.log_.push_back("port close");
        }
        bool getLineSettings(LineSettings& s) override {
            ++d_.lineSettingsReads;
            // As a terminal program leaves a port: RTS/CTS on.
            s = LineSettings{9600, 7, Parity::Even, StopBits::Two, true};
            return d_.failAt != FailStep::GetLineSettings;
        }
        bool setLineSettings(const LineSettings& s) override {
            d_.applied = s;
            return d_.failAt != FailStep::SetLineSettings;
        }
        bool setQueueSizes(std::uint32_t, std::uint32_t) override {
            return d_.failAt != FailStep::QueueSizes;
        }
        bool getProperties(DriverProperties& p) override {
            p.providerCapabilities = d_.failAt == FailStep::NoTotalTimeouts ? 0x0001u : 0x00FFu;
            return d_.failAt != FailStep::Properties;
        }
        bool setTimeouts(const Timeouts& t) override {
            d_.timeouts = t;
            return d_.failAt != FailStep::Timeouts;
        }
        bool read(std::uint8_t* buffer, std::size_t count, std::size_t& received) override {
            if (d_.failReads) return false;
            received = std::min(count, d_.input.size());
            std::copy_n(d_.input.begin(), received, buffer);
            d_.input.erase(d_.input.begin(), d_.input.begin() + static_cast<long>(received));
            return true;
        }
        bool write(const std::uint8_t* bytes, std::size_t count) override {
            if (d_.writeCalls++ == d_.failWriteNumber) return false;
            d_.written.insert(d_.written.end(), bytes, bytes + count);
            return true;
        }
        bool drainOutput() override {
            d_.log_.push_back("port drain");
            if (d_.failDrain) return false;
            d_.input.insert(d_.input.end(), d_.inputAfterDrain.begin(), d_.inputAfterDrain.end());
            d_.inputAfterDrain.clear();
            return true;
        }
        void purgeInput() override {
            d_.log_.push_back("port purge");
            d_.input = std::move(d_.inputAfterPurge);
            d_.inputAfterPurge.clear();
        }

      private:
        FakeDriver& d_;
    };

    std::vector<std::string>& log_;
};

}  // namespace otdr::testing
