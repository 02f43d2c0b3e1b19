/*
 * Puts a recording layer between the worker and the platform's serial port.
 * TracingSerialDriver::open times the open, notes success or the failure reason, tells the watch
 * the port is open and wraps the device. The wrapper passes each call to the real device
 * unchanged, then writes a trace line and updates the shared facts. What a call means depends on
 * the watch's phase: one-byte writes during Stream are counted and hashed instead of logged one by
 * one, and one-byte reads during Flash are progress bytes, while any other read is taken as the
 * handshake answer.
 */
#include "TracingSerialDriver.h"

#include <chrono>
#include <string>

namespace otdr {
namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* okOrFailed(bool ok) { return ok ? "ok" : "FAILED"; }

const char* parityName(Parity parity) {
    switch (parity) {
        case Parity::None:
            return "none";
        case Parity::Odd:
            return "odd";
        case Parity::Even:
            return "even";
        case Parity::Mark:
            return "mark";
        case Parity::Space:
            return "space";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "?";
}

const char* stopBitsName(StopBits stopBits) {
    switch (stopBits) {
        case StopBits::One:
            return "1";
        case StopBits::OneAndHalf:
            return "1.5";
        case StopBits::Two:
            return "2";
    }
    return "?";
}

class TracingSerialDevice final : public SerialDevice {
  public:
    TracingSerialDevice(std::unique_ptr<SerialDevice> inner, RunWatch& watch)
        : inner_(std::move(inner)), watch_(watch) {}

    // The stream record is closed before the real port, so its end line comes before "close port".
    ~TracingSerialDevice() override {
        watch_.endStream();
        inner_.reset();
        watch_.note("close port");
    }

    bool getLineSettings(LineSettings& settings) override {
        const bool ok = inner_->getLineSettings(settings);
        noteSettings("get line settings", ok, settings);
        return ok;
    }

    bool setLineSettings(const LineSettings& settings) override {
        const bool ok = inner_->setLineSettings(settings);
        noteSettings("set line settings", ok, settings);
        return ok;
    }

    bool setQueueSizes(std::uint32_t inputBytes, std::uint32_t outputBytes) override {
        const bool ok = inner_->setQueueSizes(inputBytes, outputBytes);
        watch_.notef("set queue sizes: input %u bytes, output %u bytes: %s", inputBytes,
                     outputBytes, okOrFailed(ok));
        return ok;
    }

    bool getProperties(DriverProperties& properties) override {
        const bool ok = inner_->getProperties(properties);
        watch_.notef("get properties: %s, provider capabilities 0x%08x (total time-outs %s)",
                     okOrFailed(ok), properties.providerCapabilities,
                     properties.providerCapabilities & kCapabilityTotalTimeouts ? "yes" : "no");
        return ok;
    }

    bool setTimeouts(const Timeouts& t) override {
        const bool ok = inner_->setTimeouts(t);
        watch_.notef(
            "set time-outs: read interval %u ms, read total %u ms per byte + %u ms, write total "
            "%u ms per byte + %u ms: %s",
            t.readIntervalMs, t.readTotalMultiplierMs, t.readTotalConstantMs,
            t.writeTotalMultiplierMs, t.writeTotalConstantMs, okOrFailed(ok));
        return ok;
    }

    bool write(const std::uint8_t* bytes, std::size_t count) override {
        // During the stream each byte is its own write. These take a short path that counts and
        // hashes the byte, with a summary line only every kStreamSummaryBytes bytes.
        if (watch_.phase() == RunPhase::Stream && count == 1) return streamWrite(*bytes);
        const auto start = Clock::now();
        const bool ok = inner_->write(bytes, count);
        if (!ok) watch_.facts.writeFailed = true;
        // One-byte writes outside the stream are kept as the last four sent, with the oldest
        // dropped first: after writes A, B, C, D, E the list holds B, C, D, E.
        if (count == 1) {
            watch_.facts.announced.push_back(*bytes);
            if (watch_.facts.announced.size() > 4) {
                watch_.facts.announced.erase(watch_.facts.announced.begin());
            }
        }
        watch_.notef("write %zu byte%s: %s: %s in %.3f ms", count, count == 1 ? "" : "s",
                     hexBytes({bytes, count}).c_str(), okOrFailed(ok), msSince(start));
        return ok;
    }

    bool read(std::uint8_t* buffer, std::size_t count, std::size_t& received) override {
        const auto start = Clock::now();
        const bool ok = inner_->read(buffer, count, received);
        const double ms = msSince(start);
        // In the flash phase a one-byte read is a progress byte. Any other read, including a
        // longer read in any phase, is recorded as the handshake answer.
        if (watch_.phase() == RunPhase::Flash && count == 1) {
            // A read that got nothing passes 0 as the value, which noteProgress ignores because
            // received is 0.
            noteProgress(ok, received == 1 ? buffer[0] : 0, received, ms);
        } else {
            noteAnswer(ok, buffer, count, received, ms);
        }
        return ok;
    }

    bool drainOutput() override {
        const auto start = Clock::now();
        const bool ok = inner_->drainOutput();
        if (!ok) watch_.facts.writeFailed = true;
        watch_.notef("drain output: %s in %.3f ms", ok ? "all sent" : "FAILED (line stalled)",
                     msSince(start));
        return ok;
    }

    std::size_t pendingInput() override { return inner_->pendingInput(); }

    void purgeInput() override {
        // Counts what is waiting before the purge, since afterwards there is nothing left to
        // count.
        const std::size_t pending = inner_->pendingInput();
        inner_->purgeInput();
        watch_.notef("purge input: %zu byte%s discarded", pending, pending == 1 ? "" : "s");
    }

  private:
    bool streamWrite(std::uint8_t byte) {
        if (inner_->write(&byte, 1)) {
            watch_.streamByte(byte);
            return true;
        }
        watch_.facts.writeFailed = true;
        // streamSent was not raised for this byte, so it is the byte's zero-based index in the
        // stream.
        watch_.notef("stream write of byte %u (0x%02x) FAILED", watch_.facts.streamSent, byte);
        watch_.endStream();
        return false;
    }

    void noteSettings(const char* what, bool ok, const LineSettings& s) {
        // A baud rate of 0 is shown as not reported rather than as "0 baud".
        const std::string baud =
            s.baudRate ? std::to_string(s.baudRate) + " baud" : "speed not reported";
        watch_.notef("%s: %s, %s, %u data bits, parity %s, %s stop bit%s", what, okOrFailed(ok),
                     baud.c_str(), s.byteSize, parityName(s.parity), stopBitsName(s.stopBits),
                     s.stopBits == StopBits::One ? "" : "s");
    }

    void noteAnswer(bool ok, const std::uint8_t* buffer, std::size_t count, std::size_t received,
                    double ms) {
        LineFacts& facts = watch_.facts;
        facts.answerRead = true;
        facts.answerReadFailed = !ok;
        facts.answerAsked = count;
        // On a failed read the answer is kept empty, so bytes left in the buffer from before are
        // not taken as received.
        facts.answer.assign(buffer, buffer + (ok ? received : 0));
        if (!ok) {
            watch_.notef("read %zu bytes: FAILED after %.3f ms", count, ms);
            return;
        }
        watch_.notef("read %zu bytes: %zu of %zu came in %.3f ms%s%s%s", count, received, count, ms,
                     received ? ": " : "", hexBytes({buffer, received}).c_str(),
                     received < count ? " (time-out)" : "");
        // onAnswer sees only reads that succeeded, including a short one that ended in a time-out.
        if (watch_.onAnswer) watch_.onAnswer({buffer, received});
    }

    void noteProgress(bool ok, std::uint8_t value, std::size_t received, double ms) {
        LineFacts& facts = watch_.facts;
        if (!ok) {
            facts.progressReadFailed = true;
            watch_.notef("progress read FAILED after %.3f ms", ms);
        } else if (received == 0) {
            facts.progressTimedOut = true;
            watch_.notef("progress: no byte within %.3f ms (time-out)", ms);
        } else {
            ++facts.progressBytes;
            facts.lastProgress = value;
            watch_.notef("progress byte 0x%02x (%u) after %.3f ms", value, value, ms);
        }
    }

    std::unique_ptr<SerialDevice> inner_;
    RunWatch& watch_;
};

}  // namespace

const char* openFailureName(OpenFailure failure) {
    switch (failure) {
        case OpenFailure::None:
            return "no reason given";
        case OpenFailure::Missing:
            return "no such device";
        case OpenFailure::PermissionDenied:
            return "permission denied";
        case OpenFailure::Busy:
            return "in use by another program";
        case OpenFailure::NoUart:
            return "no UART behind the name";
        case OpenFailure::NotASerialPort:
            return "not a serial port";
        // Other falls through to the same text as a value outside the enumerators.
        case OpenFailure::Other:
            break;
    }
    return "other error";
}

std::unique_ptr<SerialDevice> TracingSerialDriver::open(const std::string& devicePath) {
    const auto start = Clock::now();
    auto device = inner_.open(devicePath);
    const double ms = msSince(start);
    if (!device) {
        // The failure reason is asked of the inner driver right after its open failed.
        watch_.notef("open %s: FAILED (%s) after %.3f ms", devicePath.c_str(),
                     openFailureName(inner_.lastOpenFailure()), ms);
        return nullptr;
    }
    watch_.notef("open %s: ok in %.3f ms (exclusive, input left from before discarded)",
                 devicePath.c_str(), ms);
    // The phase moves to Handshake only when the open succeeded; a failed open leaves it at
    // Opening.
    watch_.portOpened();
    return std::make_unique<TracingSerialDevice>(std::move(device), watch_);
}

}  // namespace otdr
