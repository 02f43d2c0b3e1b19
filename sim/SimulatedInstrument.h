#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace otdr::sim {

// One flash-progress report: wait, then send the byte.
struct ProgressStep {
    std::uint8_t value;
    std::chrono::milliseconds delayBefore{0};
};

enum class EchoFault { None, AllFF, Wrong, Short, Silent };

// How the simulated instrument behaves. Defaults give a clean upgrade.
struct Script {
    // Firmware: how the 4-byte size echo goes wrong, if at all.
    EchoFault echo = EchoFault::None;

    // Language: the 16-byte handshake reply.
    std::uint32_t languageSizeField = 0x00010000;
    std::uint8_t languageFiller[8] = {};
    std::int32_t packVersion = 102;
    std::size_t languageReplyBytes = 16;

    // Sent after the whole stream has arrived; empty means silence.
    std::vector<ProgressStep> progress{{100, std::chrono::milliseconds(0)}};

    // Hang up the line once this many stream bytes have arrived.
    std::optional<std::size_t> hangUpAfterStreamBytes;

    // Take bytes no faster than a 115,200-baud line carries them.
    bool pacedAtLineRate = false;
};

enum class Upgrade { None, Firmware, Language };

// What the instrument saw of one run.
struct Session {
    Upgrade upgrade = Upgrade::None;
    std::uint32_t announcedSize = 0;
    std::vector<std::uint8_t> stream;
    bool complete = false;
};

// A simulated instrument at the far end of a pseudo-terminal. Open
// devicePath() as the serial port. It serves one run after another until
// it is destroyed.
class SimulatedInstrument {
  public:
    explicit SimulatedInstrument(Script script = {});
    ~SimulatedInstrument();
    SimulatedInstrument(const SimulatedInstrument&) = delete;
    SimulatedInstrument& operator=(const SimulatedInstrument&) = delete;

    // Empty when the pseudo-terminal could not be made.
    const std::string& devicePath() const { return devicePath_; }

    // Every byte received since start, in order.
    std::vector<std::uint8_t> received() const;
    // The runs served so far, the current one last.
    std::vector<Session> sessions() const;

    // Whether the line has been hung up as the script asked.
    bool hungUp() const { return hungUp_; }

    // Sends bytes to the tool at once, outside any protocol step.
    void inject(const std::vector<std::uint8_t>& bytes);

    static constexpr auto kByteTimeAtLineRate = std::chrono::nanoseconds(86806);

  private:
    void serve();
    bool readExact(std::uint8_t* buffer, std::size_t count, bool withinSession);
    bool sendAll(const std::uint8_t* bytes, std::size_t count);
    void answerFirmwareSize(std::uint32_t size);
    bool answerLanguageSize();
    void receiveStream(std::uint32_t size);
    void reportProgress();
    void record(const std::uint8_t* bytes, std::size_t count);
    void pace(std::size_t count);
    void hangUp();

    Script script_;
    int master_ = -1;
    int slave_ = -1;
    std::string devicePath_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> hungUp_{false};
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> received_;
    std::vector<Session> sessions_;
    std::chrono::steady_clock::time_point paceStart_;
    std::size_t pacedBytes_ = 0;
    std::thread thread_;
};

}  // namespace otdr::sim
