/*
 * Tests a serial line whose TX is joined to its RX. It opens the port with the firmware profile,
 * sends every byte value and then a fixed pseudo-random run one byte at a time, and reads back
 * what returns. It reports the counts, the first wrong or missing byte, whether only XON/XOFF
 * bytes were lost, the throughput and one-byte round-trip times. LoopbackRun drives the exchange
 * over a PortConnection, and compareLoopback judges what came back. A LoopbackReport sends each
 * finding either as a text line or as a status and failure message of a JsonHost.
 */
#include "Loopback.h"

#include <algorithm>
#include <chrono>

#include "PlatformSerialDriver.h"
#include "PortConnection.h"
#include "PortHints.h"
#include "PortProfile.h"
#include "RunTable.h"
#include "JsonHost.h"
#include "TerminalHost.h"

namespace otdr {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kXon = 0x11;
constexpr std::uint8_t kXoff = 0x13;
constexpr const char* kXonXoffText =
    "software flow control (XON/XOFF) is on somewhere: the firmware stream would lose these bytes";
// Bytes under way at most before the test waits for one to come back;
// well inside the driver's 1,024-byte queues.
constexpr std::size_t kInFlightBytes = 64;
constexpr int kRoundTrips = 32;
constexpr std::uint8_t kRoundTripByte = 0x55;
// A 115,200-baud line with 10 bits per byte.
constexpr double kLineBytesPerSecond = 11520.0;
// What a one-byte read waits in the firmware profile.
constexpr std::uint32_t kOneByteTimeoutMs =
    kFirmwareProfile.readTotalTimeoutMultiplierMs + kReadTotalTimeoutConstantMs;

// All 256 byte values once in ascending order, then randomBytes bytes from a 32-bit xorshift with
// a fixed seed, each being its state's top byte; the vector holds 256 + randomBytes bytes.
std::vector<std::uint8_t> testBytes(std::size_t randomBytes) {
    std::vector<std::uint8_t> bytes;
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<std::uint8_t>(value));
    // A fixed xorshift sequence, so two runs send the same bytes.
    std::uint32_t state = 0x2545F491u;
    for (std::size_t i = 0; i < randomBytes; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes.push_back(static_cast<std::uint8_t>(state >> 24));
    }
    return bytes;
}

// snprintf truncates at 319 characters, so a very long port name can cut the end off a line.
std::string formatted(const char* format, auto... values) {
    char buffer[320];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// Where a loopback's findings go, line by line as they are found.
class LoopbackReport {
  public:
    virtual ~LoopbackReport() = default;
    virtual void line(const std::string& text) = 0;
    // A line that tells why the test fails.
    virtual void fault(const std::string& text) { line(text); }
    // Why the test could not begin, told on standard error already.
    virtual void failedBeforeTest(const std::string&) {}
};

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// One test over an open port: exchange() first, then roundTrips(). received_ collects every byte
// read, and first_ to last_ spans from the exchange's start to its last byte back, the time that
// throughput is taken over.
class LoopbackRun {
  public:
    LoopbackRun(PortConnection& port, LoopbackReport& report) : port_(port), report_(report) {}

    bool exchange(const std::vector<std::uint8_t>& sent);
    void roundTrips();
    const std::vector<std::uint8_t>& received() const { return received_; }
    double seconds() const { return std::chrono::duration<double>(last_ - first_).count(); }

  private:
    bool readPending();
    // False when nothing came within the one-byte time-out.
    bool readOne();

    PortConnection& port_;
    LoopbackReport& report_;
    std::vector<std::uint8_t> received_;
    Clock::time_point first_;
    Clock::time_point last_;
};

// Takes only what is already queued, so it never waits. It returns false only when the read itself
// fails, and last_ moves only when bytes came.
bool LoopbackRun::readPending() {
    const std::size_t pending = port_.pendingInput();
    if (pending == 0) return true;
    std::vector<std::uint8_t> chunk(pending);
    std::size_t got = 0;
    if (!port_.read(chunk.data(), chunk.size(), got)) return false;
    received_.insert(received_.end(), chunk.begin(), chunk.begin() + static_cast<long>(got));
    if (got > 0) last_ = Clock::now();
    return true;
}

bool LoopbackRun::readOne() {
    std::uint8_t byte = 0;
    std::size_t got = 0;
    if (!port_.read(&byte, 1, got) || got != 1) return false;
    received_.push_back(byte);
    last_ = Clock::now();
    return true;
}

// Sends in one-byte writes and reads back as it goes; ends early when the
// line stops answering.
bool LoopbackRun::exchange(const std::vector<std::uint8_t>& sent) {
    first_ = last_ = Clock::now();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (!port_.writeByte(sent[i])) {
            report_.fault(formatted("Writing byte %zu failed: the port refused it.", i));
            return false;
        }
        if (!readPending()) return false;
        // Bytes under way are those sent less those back, and min keeps extra bytes back from
        // making this negative. At i = 99 with 36 back, 100 - 36 = 64, so it waits for one. A
        // time-out ends the exchange with true and the rest unsent, and compareLoopback counts
        // those bytes as missing.
        while (i + 1 - std::min(received_.size(), i + 1) >= kInFlightBytes) {
            if (!readOne()) return true;
        }
    }
    // Drains until as many bytes have come as were sent, or a one-byte read times out.
    while (received_.size() < sent.size() && readOne()) {
    }
    return true;
}

// Each trip writes one byte and waits for one, and the first failure or time-out ends the trips.
// The median is times[size / 2]; for 32 times that is index 16.
void LoopbackRun::roundTrips() {
    std::vector<double> times;
    for (int i = 0; i < kRoundTrips; ++i) {
        const auto start = Clock::now();
        std::uint8_t byte = 0;
        std::size_t got = 0;
        if (!port_.writeByte(kRoundTripByte) || !port_.read(&byte, 1, got) || got != 1) break;
        times.push_back(msBetween(start, Clock::now()));
    }
    if (times.empty()) {
        report_.line("Round trip of one byte: none came back.");
        return;
    }
    std::sort(times.begin(), times.end());
    report_.line(formatted(
        "Round trip of one byte: min %.3f ms, median %.3f ms, max %.3f ms (%zu of %d bytes).",
        times.front(), times[times.size() / 2], times.back(), times.size(), kRoundTrips));
}

// When more came back than was sent and the sent bytes lead it, only the counts line is written:
// there is no first wrong byte and nothing is missing.
void report(const LoopbackFindings& findings, std::size_t sent, std::size_t received,
            LoopbackReport& out) {
    out.line(formatted("Sent %zu bytes, received %zu.", sent, received));
    if (findings.allBack) {
        out.line("Every byte came back in order.");
        return;
    }
    // got is empty when what came back ends before the mismatch, so that byte is missing rather
    // than wrong.
    if (findings.firstWrongOffset) {
        if (findings.got) {
            out.fault(formatted("First wrong byte: offset %zu, expected 0x%02x, got 0x%02x.",
                                *findings.firstWrongOffset, findings.expected, *findings.got));
        } else {
            out.fault(formatted("First missing byte: offset %zu, expected 0x%02x, got nothing.",
                                *findings.firstWrongOffset, findings.expected));
        }
    }
    if (findings.onlyXonXoffLost) {
        out.fault(formatted("Missing: %zu bytes, all of them 0x11 or 0x13: %s.", findings.missing,
                            kXonXoffText));
    } else if (findings.missing > 0) {
        out.fault(formatted("Missing: %zu bytes.", findings.missing));
    }
}

// The text of a loopback: its lines on standard output.
class TextReport : public LoopbackReport {
  public:
    explicit TextReport(std::FILE* out) : out_(out) {}
    void line(const std::string& text) override { std::fprintf(out_, "%s\n", text.c_str()); }

  private:
    std::FILE* out_;
};

// Each line a status object of the run; the first fault is its message.
class JsonReport : public LoopbackReport {
  public:
    explicit JsonReport(JsonHost& host) : host_(host) {}
    void line(const std::string& text) override {
        host_.setStatusText(StatusLineId::Firmware, text);
    }
    void fault(const std::string& text) override {
        host_.noteFailure(text);
        line(text);
    }
    void failedBeforeTest(const std::string& text) override { host_.noteFailure(text); }

  private:
    JsonHost& host_;
};

}  // namespace

// Walks the sent bytes, matching each to the next received byte in turn. For example, sent 41 11
// 42 against received 41 42 matches 41 and 42 and skips the XON. next ends at 2, the received
// size, so only XON/XOFF bytes were lost.
LoopbackFindings compareLoopback(const std::vector<std::uint8_t>& sent,
                                 const std::vector<std::uint8_t>& received) {
    LoopbackFindings findings;
    findings.allBack = sent == received;
    if (findings.allBack) return findings;
    const auto [wrongSent, wrongReceived] =
        std::mismatch(sent.begin(), sent.end(), received.begin(), received.end());
    if (wrongSent != sent.end()) {
        findings.firstWrongOffset = static_cast<std::size_t>(wrongSent - sent.begin());
        findings.expected = *wrongSent;
        if (wrongReceived != received.end()) findings.got = *wrongReceived;
    }
    findings.missing = sent.size() > received.size() ? sent.size() - received.size() : 0;
    // What came back is what was sent less some bytes: which ones?
    std::size_t next = 0;
    // True only when something is missing; any skipped byte other than 0x11 or 0x13 clears it, and
    // next must also reach the end of what came back.
    bool onlyXonXoff = findings.missing > 0;
    for (const std::uint8_t byte : sent) {
        if (next < received.size() && received[next] == byte) {
            ++next;
        } else if (byte != kXon && byte != kXoff) {
            onlyXonXoff = false;
        }
    }
    findings.onlyXonXoffLost = onlyXonXoff && next == received.size();
    return findings;
}

namespace {

int testLine(const std::string& portName, std::size_t randomBytes, WorkerHost& host,
                LoopbackReport& out, std::FILE* err, std::vector<std::string>& hints) {
    // The test holds row 0 from start to end, and that row is given to the driver as the port's
    // watch, which the interrupt handler reads.
    RunTableRow row(0, portName);
    const std::shared_ptr<SerialDriver> driver = makePlatformSerialDriver(&row);
    PortConnection port(host, *driver);
    if (!port.open(kFirmwareProfile)) {
        // The connection has told of a failure after the device opened.
        if (driver->lastOpenFailure() == OpenFailure::None) return 1;
        // Only a device that would not open gets these lines and, when portHint has one, a hint,
        // which is also kept in hints for the JSON result.
        const std::string failure = "Error: Cannot open " + portName;
        std::fprintf(err, "%s\n", failure.c_str());
        out.failedBeforeTest(failure);
        if (const auto hint = portHint(driver->lastOpenFailure(), portName)) {
            std::fprintf(err, "Hint: %s\n", hint->c_str());
            hints.push_back(*hint);
        }
        return 1;
    }

    const std::vector<std::uint8_t> sent = testBytes(randomBytes);
    LoopbackRun run(port, out);
    const bool ok = run.exchange(sent);
    // Every byte written but none back means nothing joins TX to RX; a failed write or read
    // instead goes on to the comparison below.
    if (ok && run.received().empty()) {
        out.fault(formatted("Nothing came back within %u ms: nothing joins TX to RX on %s. Join "
                            "them (a paper clip on pins 2 and 3 of the DB9) and run loopback "
                            "again.",
                            kOneByteTimeoutMs, portName.c_str()));
        return 1;
    }
    const LoopbackFindings findings = compareLoopback(sent, run.received());
    report(findings, sent.size(), run.received().size(), out);
    const double rate =
        run.seconds() > 0 ? static_cast<double>(run.received().size()) / run.seconds() : 0.0;
    out.line(formatted("Throughput: %.0f bytes/s, %.0f %% of the 11,520 bytes/s of the line.",
                       rate, 100.0 * rate / kLineBytesPerSecond));
    run.roundTrips();
    // 0 only when no write or read failed and every byte came back in order; the round trips never
    // change it.
    return ok && findings.allBack ? 0 : 1;
}

}  // namespace

int runLoopback(const std::string& portName, std::size_t randomBytes, std::FILE* out,
                std::FILE* err) {
    TerminalHost host({portName, "", -1}, out, err, false);
    TextReport report(out);
    std::vector<std::string> hints;
    return testLine(portName, randomBytes, host, report, err, hints);
}

// JsonLines is made first, so its counters and interrupt report are set before JsonHost begins row
// 0, the same row testLine holds; an interrupt can then tell whether that port opened. finish()
// writes the result before summary() counts it.
int runLoopbackAsJson(const std::string& portName, std::size_t randomBytes, std::FILE* err) {
    JsonLines lines;
    TerminalHost host({portName, "", -1}, stdout, err, false);
    JsonHost shown(host, lines, 0, portName);
    JsonReport report(shown);
    std::vector<std::string> hints;
    const int exitCode = testLine(portName, randomBytes, shown, report, err, hints);
    shown.finish(hints, exitCode);
    lines.summary();
    return exitCode;
}

}  // namespace otdr
