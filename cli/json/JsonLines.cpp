#include "JsonLines.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "JsonText.h"
#include "RunTable.h"
#include "StandardOutput.h"

namespace otdr {
namespace {

using Clock = std::chrono::steady_clock;

// How long an interrupt waits for a line another thread is writing.
constexpr auto kInterruptWaitsForLine = std::chrono::milliseconds(200);
constexpr auto kInterruptWaitStep = std::chrono::milliseconds(1);

enum SlotState : int { kUnused, kRunning, kReported };

// One per row of the table of runs. The texts of a stopped run are made
// before the run is marked running, as the handler may not allocate.
struct PortSlot {
    std::atomic<int> state{kUnused};
    std::atomic<std::int64_t> startNs{0};
    std::string stoppedWithPort;
    std::string stoppedBeforePort;
};

PortSlot slots[kMaxParallelPorts];
std::atomic<std::int64_t> commandStartNs{0};
std::atomic<int> succeeded{0};
std::atomic<int> failed{0};
// Set by the interrupt: standard output is its alone from then on.
std::atomic<bool> taken{false};
// A line is being written, here on this thread: a handler that runs on it
// has nothing to wait for.
std::atomic<bool> writing{false};
thread_local bool writingHere = false;
std::mutex writer;

std::int64_t nowNs() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

std::int64_t tenthsSince(std::int64_t startNs) noexcept {
    return (nowNs() - startNs + 50'000'000) / 100'000'000;
}

// Appends for the handler, without allocating.
class SignalLine {
  public:
    void add(const char* text, std::size_t length) noexcept {
        for (std::size_t i = 0; i < length && length_ < sizeof text_; ++i) text_[length_++] = text[i];
    }
    template <std::size_t N>
    void add(const char (&text)[N]) noexcept {
        add(text, N - 1);
    }
    void addNumber(std::int64_t value) noexcept {
        char digits[kTenthsBytes];
        // Whole tenths print as "N.0"; the decimal is dropped.
        add(digits, formatTenths(value * 10, digits) - 2);
    }
    void addTenths(std::int64_t tenths) noexcept {
        char digits[kTenthsBytes];
        add(digits, formatTenths(tenths, digits));
    }
    void write() noexcept { writeStandardOutput(text_, length_); }

  private:
    char text_[256];
    std::size_t length_ = 0;
};

void writeStopped(std::size_t row, PortSlot& slot) noexcept {
    const std::string& opening =
        portOpenedInRow(row) ? slot.stoppedWithPort : slot.stoppedBeforePort;
    writeStandardOutput(opening.data(), opening.size());
    SignalLine rest;
    rest.addTenths(tenthsSince(slot.startNs.load()));
    rest.add(",\"exit\":1}\n");
    rest.write();
}

void writeSummary(int ok, int notOk, std::int64_t tenths) noexcept {
    SignalLine line;
    line.add("{\"event\":\"summary\",\"ok\":");
    line.addNumber(ok);
    line.add(",\"failed\":");
    line.addNumber(notOk);
    line.add(",\"seconds\":");
    line.addTenths(tenths);
    line.add("}\n");
    line.write();
}

// From the interrupt handler: async-signal-safe.
void reportStoppedRuns() noexcept {
    taken.store(true);
    const auto deadline = Clock::now() + kInterruptWaitsForLine;
    while (!writingHere && writing.load() && Clock::now() < deadline) {
        std::this_thread::sleep_for(kInterruptWaitStep);
    }
    int stopped = 0;
    for (std::size_t row = 0; row < kMaxParallelPorts; ++row) {
        if (slots[row].state.load() != kRunning) continue;
        writeStopped(row, slots[row]);
        ++stopped;
    }
    writeSummary(succeeded.load(), failed.load() + stopped, tenthsSince(commandStartNs.load()));
}

std::string stoppedOpening(const std::string& port, const char* message) {
    return R"({"event":"result","port":)" + jsonString(port) + R"(,"ok":false,"message":)" +
           jsonString(message) + R"(,"seconds":)";
}

// The hints of a run in one member; several are one per line.
std::string joined(const std::vector<std::string>& hints) {
    std::string text;
    for (const std::string& hint : hints) text += (text.empty() ? "" : "\n") + hint;
    return text;
}

// Writes `line` unless the interrupt has taken standard output.
// A result is counted, and its run marked reported, before the interrupt
// can look.
void writeWhole(std::string line, std::size_t row = kMaxParallelPorts,
                std::atomic<int>* tally = nullptr) {
    line += '\n';
    const std::lock_guard lock(writer);
    writingHere = true;
    writing.store(true);
    if (!taken.load()) {
        writeStandardOutput(line.data(), line.size());
        if (tally) tally->fetch_add(1);
        if (row < kMaxParallelPorts) slots[row].state.store(kReported);
    }
    writing.store(false);
    writingHere = false;
}

}  // namespace

JsonLines::JsonLines() {
    for (PortSlot& slot : slots) slot.state.store(kUnused);
    succeeded.store(0);
    failed.store(0);
    commandStartNs.store(nowNs());
    reportOnInterrupt(reportStoppedRuns);
}

JsonLines::~JsonLines() { reportOnInterrupt(nullptr); }

void JsonLines::begin(std::size_t row, const std::string& port) {
    if (row >= kMaxParallelPorts || slots[row].state.load() == kRunning) return;
    PortSlot& slot = slots[row];
    slot.stoppedWithPort = stoppedOpening(port, kStoppedRunText);
    slot.stoppedBeforePort = stoppedOpening(port, kStoppedBeforePortText);
    slot.startNs.store(nowNs());
    slot.state.store(kRunning);
}

void JsonLines::write(const std::string& object) { writeWhole(object); }

void JsonLines::result(std::size_t row, const std::string& port, const Result& result) {
    if (row >= kMaxParallelPorts || slots[row].state.load() == kReported) return;
    const std::int64_t startNs =
        slots[row].state.load() == kRunning ? slots[row].startNs.load() : nowNs();
    JsonObject object;
    object.text("event", "result").text("port", port).flag("ok", result.ok);
    object.text("message", result.message);
    if (!result.hints.empty()) object.text("hint", joined(result.hints));
    const double seconds = static_cast<double>(nowNs() - startNs) / 1e9;
    object.seconds("seconds", seconds).number("exit", result.exitCode);
    writeWhole(object.line(), row, result.ok ? &succeeded : &failed);
}

void JsonLines::failEveryPort(const std::vector<std::string>& ports, const std::string& message,
                              const std::vector<std::string>& hints) {
    for (std::size_t row = 0; row < ports.size(); ++row) {
        result(row, ports[row], {false, message, hints, 1});
    }
    summary();
}

void JsonLines::summary() {
    JsonObject object;
    object.text("event", "summary").number("ok", succeeded.load()).number("failed", failed.load());
    object.seconds("seconds", static_cast<double>(nowNs() - commandStartNs.load()) / 1e9);
    writeWhole(object.line());
}

}  // namespace otdr
