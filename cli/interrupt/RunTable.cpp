/*
 * Shares each run's state with the interrupt handlers through a fixed table of rows built only
 * from lock-free atomics and fixed buffers. A RunTableRow claims a row for its lifetime and
 * records the port handle and trace descriptor as they open and close. On an interrupt, the
 * handler flushes the recorded ports, names the running ones, and takes each trace to write its
 * closing line.
 */
#include "RunTable.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

#include "TraceClosing.h"

namespace otdr {
namespace {

constexpr std::size_t kNameBytes = 200;
constexpr std::intptr_t kNoPort = -1;
constexpr int kNoTrace = -1;

struct Row {
    std::atomic<bool> taken{false};
    std::atomic<bool> running{false};
    char name[kNameBytes] = {};
    std::atomic<std::intptr_t> port{kNoPort};
    std::atomic<bool> opened{false};
    std::atomic<int> traceFd{kNoTrace};
    std::atomic<std::int64_t> traceStartNs{0};
    std::atomic<bool> traceWriting{false};
};
// Atomics read in a signal handler must be lock-free to be async-signal-safe, and the build fails
// otherwise.
static_assert(std::atomic<bool>::is_always_lock_free &&
              std::atomic<std::intptr_t>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free &&
              std::atomic<std::int64_t>::is_always_lock_free);

Row rows[kMaxParallelPorts];
std::atomic<bool> sideBySide{false};
std::atomic<bool> portEverOpened{false};
std::atomic<void (*)() noexcept> interruptReport{nullptr};
// Set while this thread writes a line of its trace: a handler that runs on
// it then has nothing to wait for.
thread_local bool writingOnThisThread = false;
// How long the handler waits for a line being written on another thread; a
// line to a file takes microseconds.
constexpr auto kTraceWriteWait = std::chrono::milliseconds(200);

std::int64_t nanosecondsOf(std::chrono::steady_clock::time_point point) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(point.time_since_epoch()).count();
}

constexpr char kStart[] = "\nInterrupted: Upgrade stopped by the user";
constexpr char kOnPorts[] = " on ";
constexpr char kEndWithPorts[] =
    ". The ports are closed; run the upgrade again on them before using the instruments.\n";
constexpr char kEndWithoutPorts[] = ".\n";

// Appends what fits, always leaving the line's end room.
class Line {
  public:
    Line(char* out, std::size_t size) : out_(out), size_(size) {}
    void add(const char* text) {
        const std::size_t length = std::strlen(text);
        const std::size_t room = size_ > length_ ? size_ - length_ : 0;
        const std::size_t taken = length < room ? length : room;
        std::memcpy(out_ + length_, text, taken);
        length_ += taken;
    }
    std::size_t length() const { return length_; }

  private:
    char* out_;
    std::size_t size_;
    std::size_t length_ = 0;
};

// The line another thread is writing goes before the handler's.
void awaitLineWritten(const Row& row) noexcept {
    // A handler running on the writing thread has interrupted that very write and would only wait
    // for itself, so it goes on at once.
    if (writingOnThisThread) return;
    const auto deadline = std::chrono::steady_clock::now() + kTraceWriteWait;
    // Spins, and after 200 ms the closing line is written even if the other line is unfinished.
    while (row.traceWriting.load() && std::chrono::steady_clock::now() < deadline) {
    }
}

}  // namespace

RunTableRow::RunTableRow(std::size_t row, const std::string& portName) : row_(kMaxParallelPorts) {
    if (row >= kMaxParallelPorts) return;
    bool free = false;
    // The compare-exchange claims the row only if it is free, so two runs never share a row. A
    // failed claim leaves row_ at kMaxParallelPorts, every method then does nothing, and
    // traceWriteBegins allows the write.
    if (!rows[row].taken.compare_exchange_strong(free, true)) return;
    row_ = row;
    // The last byte of name is never written, so the name always ends in zero.
    std::strncpy(rows[row].name, portName.c_str(), kNameBytes - 1);
    rows[row].opened.store(false);
    rows[row].running.store(true);
}

RunTableRow::~RunTableRow() {
    if (row_ >= kMaxParallelPorts) return;
    // running is cleared before taken, so the row drops out of the interrupt line before another
    // run can claim it.
    rows[row_].running.store(false);
    rows[row_].taken.store(false);
}

void RunTableRow::opened(std::intptr_t handle) noexcept {
    if (row_ >= kMaxParallelPorts) return;
    rows[row_].port.store(handle);
    rows[row_].opened.store(true);
    // portEverOpened stays set after the port closes.
    portEverOpened.store(true);
}

void RunTableRow::closing(std::intptr_t handle) noexcept {
    if (row_ >= kMaxParallelPorts) return;
    // Clears the handle only if it is still this one, so the handler stops flushing a handle that
    // is about to close.
    rows[row_].port.compare_exchange_strong(handle, kNoPort);
}

void RunTableRow::traceOpened(int fd, std::chrono::steady_clock::time_point start) noexcept {
    if (row_ >= kMaxParallelPorts) return;
    // The start time is stored before the descriptor, so a handler that takes the descriptor also
    // finds its start.
    rows[row_].traceStartNs.store(nanosecondsOf(start));
    rows[row_].traceFd.store(fd);
}

void RunTableRow::traceClosing() noexcept {
    if (row_ < kMaxParallelPorts) rows[row_].traceFd.store(kNoTrace);
}

// The writer says it writes, then looks whether the trace is still open;
// the handler takes the trace, then looks whether a line is being written.
// Whichever comes second sees the other.
bool RunTableRow::traceWriteBegins() noexcept {
    if (row_ >= kMaxParallelPorts) return true;
    writingOnThisThread = true;
    rows[row_].traceWriting.store(true);
    // False means the trace is gone, either taken by the handler or closed, and the writing flag
    // is dropped so nothing waits on it.
    if (rows[row_].traceFd.load() != kNoTrace) return true;
    traceWriteEnds();
    return false;
}

void RunTableRow::traceWriteEnds() noexcept {
    if (row_ >= kMaxParallelPorts) return;
    rows[row_].traceWriting.store(false);
    writingOnThisThread = false;
}

RunsSideBySide::RunsSideBySide() noexcept { sideBySide.store(true); }

RunsSideBySide::~RunsSideBySide() { sideBySide.store(false); }

void forEachOpenPort(void (*visit)(std::intptr_t handle) noexcept) noexcept {
    for (const Row& row : rows) {
        const std::intptr_t port = row.port.load();
        if (port != kNoPort) visit(port);
    }
}

bool anyPortOpened() noexcept { return portEverOpened.load(); }

bool portOpenedInRow(std::size_t row) noexcept {
    return row < kMaxParallelPorts && rows[row].opened.load();
}

void reportOnInterrupt(void (*report)() noexcept) noexcept { interruptReport.store(report); }

void makeInterruptReport() noexcept {
    if (const auto report = interruptReport.load()) report();
}

std::size_t parallelInterruptLine(char* out, std::size_t size) noexcept {
    if (!sideBySide.load() || size < sizeof kEndWithPorts) return 0;
    Line line(out, size - sizeof kEndWithPorts);
    line.add(kStart);
    bool any = false;
    for (const Row& row : rows) {
        if (!row.running.load()) continue;
        line.add(any ? ", " : kOnPorts);
        line.add(row.name);
        any = true;
    }
    Line ending(out + line.length(), sizeof kEndWithPorts);
    ending.add(any ? kEndWithPorts : kEndWithoutPorts);
    return line.length() + ending.length();
}

void closeTracesOnInterrupt() noexcept {
    for (Row& row : rows) {
        // exchange takes each descriptor once, so traceWriteBegins sees the trace gone afterwards
        // and writes nothing more to it.
        const int fd = row.traceFd.exchange(kNoTrace);
        if (fd == kNoTrace) continue;
        awaitLineWritten(row);
        // Timed after the line it waited for, so the trace's times never go back.
        const std::int64_t now = nanosecondsOf(std::chrono::steady_clock::now());
        char line[kTraceClosingBytes];
        // Time since the trace opened, in microseconds: a start of 5,000,000 ns and a now of
        // 7,500,000 ns give 2500.
        const std::size_t length = traceClosingLine((now - row.traceStartNs.load()) / 1000, line);
        [[maybe_unused]] const auto written = ::write(fd, line, static_cast<unsigned>(length));
    }
}

}  // namespace otdr
