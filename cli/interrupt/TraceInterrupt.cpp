/*
 * Keeps a fixed table of trace descriptors with their start times, so that an interrupt handler
 * can end each trace with one line. watchTraceForInterrupt registers a trace and returns its slot,
 * and unwatchTrace releases that slot. closeTracesOnInterrupt, called from the handler, takes
 * every registered descriptor out and writes the elapsed time and a closing text to it. The table
 * holds atomics only, so the handler reads it without locks.
 */
#include "TraceInterrupt.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace otdr {
namespace {

constexpr std::size_t kSlots = 16;

struct Slot {
    std::atomic<int> fd{-1};
    std::atomic<std::int64_t> startNs{0};
};

std::array<Slot, kSlots> slots;

constexpr char kClosing[] =
    " interrupted by the user: the run ends here, the port is closed with its input discarded, "
    "exit code 1\n";

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "%10.3f" of a millisecond count given in microseconds, without printf.
std::size_t formatMs(std::int64_t micros, char* out) {
    if (micros < 0) micros = 0;
    char digits[24];
    std::size_t n = 0;
    for (int i = 0; i < 3; ++i, micros /= 10) digits[n++] = static_cast<char>('0' + micros % 10);
    digits[n++] = '.';
    do {
        digits[n++] = static_cast<char>('0' + micros % 10);
        micros /= 10;
    } while (micros > 0);
    std::size_t length = 0;
    for (std::size_t pad = n; pad < 10; ++pad) out[length++] = ' ';
    while (n > 0) out[length++] = digits[--n];
    return length;
}

}  // namespace

int watchTraceForInterrupt(std::FILE* file, std::chrono::steady_clock::time_point start) {
    const int fd = ::fileno(file);
    // A slot is first claimed with -2, so its start time is stored before the descriptor appears;
    // until then the handler sees a negative value and skips it.
    constexpr int kClaimed = -2;
    for (std::size_t i = 0; i < kSlots; ++i) {
        int empty = -1;
        if (!slots[i].fd.compare_exchange_strong(empty, kClaimed)) continue;
        slots[i].startNs.store(
            std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count());
        slots[i].fd.store(fd);
        return static_cast<int>(i);
    }
    return -1;
}

void unwatchTrace(int slot) {
    if (slot >= 0) slots[static_cast<std::size_t>(slot)].fd.store(-1);
}

void closeTracesOnInterrupt() noexcept {
    for (Slot& slot : slots) {
        // Exchanging in -1 takes the descriptor out of its slot, so a second pass finds nothing
        // there to write to.
        const int fd = slot.fd.exchange(-1);
        if (fd < 0) continue;
        char line[sizeof kClosing + 32];
        std::size_t length = formatMs((nowNs() - slot.startNs.load()) / 1000, line);
        for (const char c : kClosing) {
            if (c != '\0') line[length++] = c;
        }
        [[maybe_unused]] const auto written = ::write(fd, line, static_cast<unsigned>(length));
    }
}

}  // namespace otdr
