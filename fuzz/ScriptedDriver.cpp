/*
 * Plays the instrument for one run. Each Device counts itself on its driver while it lives, so
 * portOpen tells whether the worker still holds the port, and every read, write and failure is
 * recorded on the driver for the checks. An opening step fails only where the scenario's fault
 * names it.
 */
#include "ScriptedDriver.h"

#include <algorithm>

namespace otdr::fuzz {
namespace {

// Read events by input byte modulo 4; bursts take half the values.
constexpr std::uint8_t kSilence = 0;
constexpr std::uint8_t kFailure = 1;

}  // namespace

class ScriptedDriver::Device : public SerialDevice {
  public:
    explicit Device(ScriptedDriver& driver) : d_(driver) { ++d_.liveDevices_; }
    ~Device() override { --d_.liveDevices_; }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool getLineSettings(LineSettings& settings) override {
        settings = LineSettings{9600, 7, Parity::Even, StopBits::Two};
        return d_.fault_ != OpenFault::GetLineSettings;
    }
    bool setLineSettings(const LineSettings&) override {
        return d_.fault_ != OpenFault::SetLineSettings;
    }
    bool setQueueSizes(std::uint32_t, std::uint32_t) override {
        return d_.fault_ != OpenFault::QueueSizes;
    }
    bool getProperties(DriverProperties& properties) override {
        // The capabilities value differs only under the NoTotalTimeouts fault, and the call still
        // succeeds then.
        properties.providerCapabilities =
            d_.fault_ == OpenFault::NoTotalTimeouts ? 0x0001u : 0x00FFu;
        return d_.fault_ != OpenFault::Properties;
    }
    bool setTimeouts(const Timeouts&) override { return d_.fault_ != OpenFault::Timeouts; }

    bool read(std::uint8_t* buffer, std::size_t count, std::size_t& received) override {
        ReadRecord record;
        record.asked = count;
        // One event at most is taken per read, so silence or a short burst leaves the read short
        // but successful.
        if (d_.queued_.size() < count && !takeEvent()) {
            record.ok = false;
            d_.reads_.push_back(record);
            return false;
        }
        // Bytes beyond what was asked stay queued for the next read unless purgeInput clears them.
        received = std::min(count, d_.queued_.size());
        std::copy_n(d_.queued_.begin(), received, buffer);
        d_.queued_.erase(d_.queued_.begin(), d_.queued_.begin() + static_cast<long>(received));
        record.received.assign(buffer, buffer + received);
        d_.reads_.push_back(record);
        return true;
    }

    bool write(const std::uint8_t* bytes, std::size_t count) override {
        if (d_.writeFailed_) d_.wroteAfterFailure_ = true;
        // Calls are counted even when they fail: a failingWrite of 0 fails the password write, and
        // nothing of a failed call is recorded.
        if (d_.writeCalls_++ == d_.failingWrite_) {
            d_.writeFailed_ = true;
            return false;
        }
        d_.written_.insert(d_.written_.end(), bytes, bytes + count);
        d_.writeSizes_.push_back(count);
        return true;
    }

    bool drainOutput() override { return true; }
    void purgeInput() override { d_.queued_.clear(); }

  private:
    // False when the event is a failed read.
    bool takeEvent() {
        const std::uint8_t event = d_.input_.byte() % 4;
        if (event == kSilence) return true;
        if (event == kFailure) return false;
        // The next input byte is the burst length, 0 to 255, cut short when the input ends.
        for (const auto byte : d_.input_.bytes(d_.input_.byte())) d_.queued_.push_back(byte);
        return true;
    }

    ScriptedDriver& d_;
};

std::unique_ptr<SerialDevice> ScriptedDriver::open(const std::string&) {
    if (fault_ == OpenFault::Open) return nullptr;
    return std::make_unique<Device>(*this);
}

}  // namespace otdr::fuzz
