#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LineReceiver.h"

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

    // Sent right behind the handshake reply, so that they reach the tool
    // while it streams: line noise, or an instrument that reset. The stream
    // is taken only once they wait at the tool's end.
    std::vector<std::uint8_t> noiseDuringStream;

    // Sent after the whole stream has arrived; empty means silence.
    std::vector<ProgressStep> progress{{100, std::chrono::milliseconds(0)}};

    // Hang up the line once this many stream bytes have arrived.
    std::optional<std::size_t> hangUpAfterStreamBytes;
    // Stop reading, line still up, once this many stream bytes have
    // arrived: a wedged adapter, which takes no more bytes.
    std::optional<std::size_t> stopReadingAfterStreamBytes;

    // Receive like a 115,200-baud UART: bytes one byte time apart while
    // the tool keeps the line fed, idle time when it does not, and no
    // making up for idle time afterwards.
    bool pacedAtLineRate = false;

    // A run whose tool goes quiet this long in the middle of a step is over.
    std::chrono::milliseconds sessionIdleLimit{2000};
};

enum class Upgrade { None, Firmware, Language };

// How one run went, without its bytes.
struct RunReport {
    Upgrade upgrade = Upgrade::None;
    std::uint32_t announcedSize = 0;
    std::size_t streamBytes = 0;
    // The whole announced stream arrived.
    bool complete = false;
    // The instrument is done with the run: flash reported, line quiet too
    // long, hung up, or a new run begun.
    bool ended = false;
    // From the arrival of the first stream byte to that of the last.
    std::chrono::nanoseconds streamTime{0};
    // Paced line only: how long the line idled between the first and the
    // last stream byte.
    std::chrono::nanoseconds lineIdle{0};
};

// What the instrument saw of one run.
struct Session : RunReport {
    std::vector<std::uint8_t> stream;
};

// A simulated instrument at the far end of a pseudo-terminal, or at the
// instrument's end of an existing tty when one is named. Open devicePath()
// as the serial port (for an existing tty, the line's other end). It serves one run after another until
// it is destroyed; a password after a quiet spell always starts a new run.
class SimulatedInstrument {
  public:
    explicit SimulatedInstrument(Script script = {}, const std::string& existingTty = {});
    ~SimulatedInstrument();
    SimulatedInstrument(const SimulatedInstrument&) = delete;
    SimulatedInstrument& operator=(const SimulatedInstrument&) = delete;

    // Empty when the pseudo-terminal could not be made or the tty opened.
    const std::string& devicePath() const { return devicePath_; }

    // Every byte received since start, in order.
    std::vector<std::uint8_t> received() const;
    // The runs served so far, the current one last.
    std::vector<Session> sessions() const;
    // The same without copying the streams.
    std::vector<RunReport> reports() const;

    // Whether the instrument has taken `bytes` bytes in all and has since
    // seen the line quiet long enough that a password now starts a new run.
    // Tests wait for it instead of sleeping and hoping the instrument looked.
    bool quietAfter(std::size_t bytes) const;

    // Whether the line has been hung up as the script asked.
    bool hungUp() const { return hungUp_; }

    // Sends bytes to the tool at once, outside any protocol step.
    void inject(const std::vector<std::uint8_t>& bytes);

    static constexpr auto kByteTimeAtLineRate = std::chrono::nanoseconds(86806);

  private:
    // A run as kept while it is served: its stream lies in received_.
    struct Run {
        RunReport report;
        std::size_t streamStart = 0;
    };

    bool openPseudoTerminal();
    bool openExistingTty(const std::string& path);
    void serve();
    Upgrade awaitPassword();
    void serveRun(Upgrade upgrade);
    std::size_t readExact(std::uint8_t* buffer, std::size_t count, bool withinSession);
    bool startsNewRun(std::uint8_t* first, std::size_t count);
    bool sendAll(const std::uint8_t* bytes, std::size_t count);
    void answerFirmwareSize(std::uint32_t size);
    void answerLanguageSize();
    void sendNoise();
    void receiveStream(std::uint32_t size);
    void reportProgress();
    void record(const std::uint8_t* bytes, std::size_t count);
    void noteQuiet();
    void hangUp();
    void wedge();

    Script script_;
    int master_ = -1;
    int slave_ = -1;
    std::string devicePath_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> hungUp_{false};
    std::optional<LineReceiver> line_;
    // A password after a quiet spell, seen while another run was served.
    Upgrade nextRun_ = Upgrade::None;
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> received_;
    // The quiet spell seen since the last byte of received_.
    Clock::duration quietSpell_{0};
    std::vector<Run> runs_;
    std::thread thread_;
};

}  // namespace otdr::sim
