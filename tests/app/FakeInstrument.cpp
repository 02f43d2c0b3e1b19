/*
 * Stands in for the serial device on the worker's side: the fake driver hands out devices that
 * forward each read and write to one FakeInstrument, which counts opens, records written bytes and
 * answers reads from the recorded header and the progress list. Each callback passes a named point
 * through reach(), where the worker thread blocks on the condition variable if the test armed that
 * point with holdAt(). release() or stopHolding() clears heldAt_ and wakes it again.
 */
#include "FakeInstrument.h"

#include <QTest>
#include <algorithm>

namespace {

class FakeDevice final : public otdr::SerialDevice {
  public:
    explicit FakeDevice(FakeInstrument& instrument) : instrument_(instrument) {}

    bool getLineSettings(otdr::LineSettings&) override { return true; }
    bool setLineSettings(const otdr::LineSettings&) override { return true; }
    bool setQueueSizes(std::uint32_t, std::uint32_t) override { return true; }
    // Advertises only the total-timeout capability; every other setting call simply succeeds.
    bool getProperties(otdr::DriverProperties& properties) override {
        properties.providerCapabilities = otdr::kCapabilityTotalTimeouts;
        return true;
    }
    bool setTimeouts(const otdr::Timeouts&) override { return true; }
    bool read(std::uint8_t* buffer, std::size_t count, std::size_t& received) override {
        instrument_.onRead(buffer, count, received);
        return true;
    }
    bool write(const std::uint8_t* bytes, std::size_t count) override {
        instrument_.onWrite(bytes, count);
        return true;
    }
    bool drainOutput() override { return true; }
    void purgeInput() override {}

  private:
    FakeInstrument& instrument_;
};

class FakeDriver final : public otdr::SerialDriver {
  public:
    explicit FakeDriver(FakeInstrument& instrument) : instrument_(instrument) {}

    std::unique_ptr<otdr::SerialDevice> open(const std::string&) override {
        instrument_.onOpen();
        return std::make_unique<FakeDevice>(instrument_);
    }

  private:
    FakeInstrument& instrument_;
};

}  // namespace

// Each call makes a new driver, but every driver and device keeps a reference to this instrument,
// so the instrument must outlive them.
std::shared_ptr<otdr::SerialDriver> FakeInstrument::driver() {
    return std::make_shared<FakeDriver>(*this);
}

void FakeInstrument::holdAt(const std::string& point) {
    std::lock_guard lock(mutex_);
    holds_.insert(point);
}

// Polls for up to 5000 ms while serving the calling thread's events; false if the worker never
// parked at that point in time.
bool FakeInstrument::waitUntilHeldAt(const std::string& point) {
    return QTest::qWaitFor(
        [&] {
            std::lock_guard lock(mutex_);
            return heldAt_ == point;
        },
        5000);
}

void FakeInstrument::release() {
    std::lock_guard lock(mutex_);
    heldAt_.clear();
    released_.notify_all();
}

// Clearing holds_ as well means later reach() calls find nothing armed and pass straight through.
void FakeInstrument::stopHolding() {
    std::lock_guard lock(mutex_);
    holds_.clear();
    heldAt_.clear();
    released_.notify_all();
}

int FakeInstrument::opens() const {
    std::lock_guard lock(mutex_);
    return opens_;
}

std::vector<std::uint8_t> FakeInstrument::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// A hold is one-shot: erase disarms the point, so reaching it again does not stop. The wait gives
// up the mutex while parked, which lets the test thread read state and call release().
void FakeInstrument::reach(const std::string& point) {
    std::unique_lock lock(mutex_);
    if (holds_.erase(point) == 0) return;
    heldAt_ = point;
    released_.wait(lock, [&] { return heldAt_.empty(); });
}

void FakeInstrument::onOpen() {
    {
        std::lock_guard lock(mutex_);
        ++opens_;
    }
    reach("open");
}

// The data index is the byte count received before this write minus the 12-byte header; e.g. with
// 12 bytes received the first data write reaches "data:0". Header writes reach no point. The size
// is read under a separate lock that is dropped first, because reach() locks the same
// non-recursive mutex.
void FakeInstrument::onWrite(const std::uint8_t* bytes, std::size_t count) {
    std::size_t already = 0;
    {
        std::lock_guard lock(mutex_);
        already = received_.size();
    }
    if (already >= kHeaderBytes) reach("data:" + std::to_string(already - kHeaderBytes));
    std::lock_guard lock(mutex_);
    received_.insert(received_.end(), bytes, bytes + count);
}

void FakeInstrument::onRead(std::uint8_t* buffer, std::size_t count, std::size_t& received) {
    received = 0;
    // Reads asking for more than one byte are the size echo: up to 4 bytes copied from offset 8,
    // the size after the 8-byte password, and nothing at all until the whole 12-byte header has
    // arrived.
    if (count > 1) {
        reach("echo");
        std::lock_guard lock(mutex_);
        if (received_.size() < kHeaderBytes) return;
        received = std::min<std::size_t>(count, 4);
        std::copy_n(received_.begin() + 8, received, buffer);
        return;
    }
    // Single-byte reads hand out progress bytes in turn; the index is claimed before the hold so
    // each read gets its own K, and past the list's end received stays 0, the timeout case.
    std::size_t index = 0;
    {
        std::lock_guard lock(mutex_);
        index = progressRead_++;
    }
    reach("flash:" + std::to_string(index));
    std::lock_guard lock(mutex_);
    if (index >= progress_.size()) return;
    buffer[0] = progress_[index];
    received = 1;
}
