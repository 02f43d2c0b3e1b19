#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>

namespace otdr::sim {

// How a joined TX and RX can go wrong on the way back.
struct LoopbackFaults {
    // As with software flow control somewhere on the line.
    bool swallowXonXoff = false;
    // Flips the lowest bit of the byte at this offset, counted from the
    // first byte received.
    std::optional<std::size_t> flipBitAt;
    std::chrono::microseconds delayPerByte{0};
    // Nothing is joined at all.
    bool echoNothing = false;
};

// A cable with TX joined to RX at the far end of a pseudo-terminal: every
// byte the tool sends comes back, unless a fault says otherwise.
class LoopbackCable {
  public:
    explicit LoopbackCable(LoopbackFaults faults = {});
    ~LoopbackCable();
    LoopbackCable(const LoopbackCable&) = delete;
    LoopbackCable& operator=(const LoopbackCable&) = delete;

    // Empty when the pseudo-terminal could not be made.
    const std::string& devicePath() const { return devicePath_; }
    std::size_t received() const { return received_; }

  private:
    void serve();
    bool echo(std::uint8_t byte);

    LoopbackFaults faults_;
    int master_ = -1;
    int slave_ = -1;
    std::string devicePath_;
    std::atomic<std::size_t> received_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace otdr::sim
