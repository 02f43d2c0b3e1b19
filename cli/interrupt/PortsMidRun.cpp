/*
 * Keeps a fixed table of port names for parallel runs, with one mid-run flag per name.
 * nameParallelPorts fills the table before any run starts, markRunStarted and markRunEnded set the
 * flags, and parallelInterruptLine reads them from an interrupt handler. Nothing here allocates or
 * locks, and the atomics must be lock-free, so the handler can read flags while runs change them.
 */
#include "PortsMidRun.h"

#include <atomic>
#include <cstring>

namespace otdr {
namespace {

constexpr std::size_t kNameBytes = 200;

char names[kMaxParallelPorts][kNameBytes] = {};
std::atomic<bool> midRun[kMaxParallelPorts] = {};
std::atomic<std::size_t> named{0};
static_assert(std::atomic<bool>::is_always_lock_free &&
              std::atomic<std::size_t>::is_always_lock_free);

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

}  // namespace

void nameParallelPorts(const std::vector<std::string>& ports) {
    const std::size_t count = ports.size() < kMaxParallelPorts ? ports.size() : kMaxParallelPorts;
    for (std::size_t i = 0; i < count; ++i) {
        // Copies at most 199 bytes. The 200th byte of each name is never written and stays zero,
        // so every name remains terminated.
        std::strncpy(names[i], ports[i].c_str(), kNameBytes - 1);
        midRun[i].store(false);
    }
    // named is stored after the names, so a handler that reads a count finds those names already
    // in place.
    named.store(count);
}

void markRunStarted(std::size_t index) noexcept {
    if (index < kMaxParallelPorts) midRun[index].store(true);
}

void markRunEnded(std::size_t index) noexcept {
    if (index < kMaxParallelPorts) midRun[index].store(false);
}

std::size_t parallelInterruptLine(char* out, std::size_t size) noexcept {
    const std::size_t count = named.load();
    if (count == 0 || size < sizeof kEndWithPorts) return 0;
    // Room for the ending is held back first, so a short buffer cuts only port names. The result
    // has no terminating zero; only the returned length marks its end.
    Line line(out, size - sizeof kEndWithPorts);
    line.add(kStart);
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!midRun[i].load()) continue;
        line.add(any ? ", " : kOnPorts);
        line.add(names[i]);
        any = true;
    }
    Line ending(out + line.length(), sizeof kEndWithPorts);
    ending.add(any ? kEndWithPorts : kEndWithoutPorts);
    return line.length() + ending.length();
}

}  // namespace otdr
