#include "SimulatedInstrument.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "PseudoTerminal.h"

namespace otdr::sim {
namespace {

constexpr std::string_view kFirmwarePassword = "mivokart";
constexpr std::string_view kLanguagePassword = "tarvelo3";
constexpr std::size_t kPasswordBytes = 8;
// A password that follows this much silence within a run starts a new run:
// the tool that sent it has given up on the old one. A tool in the middle
// of a run writes its bytes back to back.
constexpr auto kQuietBeforeNewRun = std::chrono::milliseconds(20);
// A password goes out in one write; its bytes come close together.
constexpr auto kPasswordCompletion = std::chrono::milliseconds(50);
constexpr auto kPollSlice = std::chrono::milliseconds(20);
// However busy the machine, the kernel has handed bytes on by then.
constexpr auto kNoiseDelivery = std::chrono::seconds(10);

std::uint32_t bigEndian(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

void putBigEndian(std::uint32_t value, std::uint8_t* out) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::string_view asText(const std::uint8_t* bytes, std::size_t count) {
    return {reinterpret_cast<const char*>(bytes), count};
}

Upgrade passwordIn(std::string_view text) {
    if (text == kFirmwarePassword) return Upgrade::Firmware;
    if (text == kLanguagePassword) return Upgrade::Language;
    return Upgrade::None;
}

bool startsAPassword(std::string_view text) {
    return kFirmwarePassword.starts_with(text) || kLanguagePassword.starts_with(text);
}

// Bytes pass untouched both ways, with no flow control and no carrier.
bool makeRaw(int fd) {
    termios raw{};
    if (::tcgetattr(fd, &raw) != 0) return false;
    ::cfmakeraw(&raw);
    raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CRTSCTS)) | CLOCAL | CREAD;
    return ::tcsetattr(fd, TCSANOW, &raw) == 0;
}

}  // namespace

SimulatedInstrument::SimulatedInstrument(Script script, const std::string& existingTty)
    : script_(std::move(script)) {
    if (existingTty.empty() ? !openPseudoTerminal() : !openExistingTty(existingTty)) return;
    std::optional<Clock::duration> byteTime;
    if (script_.pacedAtLineRate) byteTime = kByteTimeAtLineRate;
    line_.emplace(master_, byteTime);
    thread_ = std::thread([this] { serve(); });
}

bool SimulatedInstrument::openPseudoTerminal() {
    const PseudoTerminal line = sim::openPseudoTerminal();
    master_ = line.master;
    slave_ = line.slave;
    devicePath_ = line.devicePath;
    return !devicePath_.empty();
}

// The instrument's end of a real line, such as a USB gadget's serial port.
bool SimulatedInstrument::openExistingTty(const std::string& path) {
    master_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || !makeRaw(master_)) return false;
    devicePath_ = path;
    return true;
}

SimulatedInstrument::~SimulatedInstrument() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

std::vector<std::uint8_t> SimulatedInstrument::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<RunReport> SimulatedInstrument::reports() const {
    std::lock_guard lock(mutex_);
    std::vector<RunReport> reports;
    for (const Run& run : runs_) reports.push_back(run.report);
    return reports;
}

std::vector<Session> SimulatedInstrument::sessions() const {
    std::lock_guard lock(mutex_);
    std::vector<Session> sessions;
    for (const Run& run : runs_) {
        const auto first = received_.begin() + static_cast<long>(run.streamStart);
        const auto last = first + static_cast<long>(run.report.streamBytes);
        sessions.push_back(Session{run.report, {first, last}});
    }
    return sessions;
}

void SimulatedInstrument::inject(const std::vector<std::uint8_t>& bytes) {
    sendAll(bytes.data(), bytes.size());
}

void SimulatedInstrument::record(const std::uint8_t* bytes, std::size_t count) {
    std::lock_guard lock(mutex_);
    received_.insert(received_.end(), bytes, bytes + count);
    quietSpell_ = Clock::duration{0};
}

void SimulatedInstrument::noteQuiet() {
    const Clock::duration spell = line_->quietSoFar(Clock::now());
    std::lock_guard lock(mutex_);
    quietSpell_ = spell;
}

bool SimulatedInstrument::quietAfter(std::size_t bytes) const {
    std::lock_guard lock(mutex_);
    return received_.size() == bytes && quietSpell_ >= kQuietBeforeNewRun;
}

// Returns how many of `count` bytes arrived. Within a run it gives up when
// the tool has been quiet too long or has begun a new run.
std::size_t SimulatedInstrument::readExact(std::uint8_t* buffer, std::size_t count,
                                           bool withinSession) {
    std::size_t got = 0;
    auto lastByte = Clock::now();
    while (got < count) {
        if (stopping_) break;
        if (withinSession && Clock::now() - lastByte > script_.sessionIdleLimit) break;
        const auto chunk = line_->receive(buffer + got, count - got, kPollSlice);
        if (!chunk) break;
        if (chunk->bytes == 0) {
            noteQuiet();
            continue;
        }
        if (withinSession && chunk->quietBefore > script_.sessionIdleLimit) {
            // The tool was gone too long before these bytes came, even if
            // this thread was too late to look in time: the run is over.
            line_->putBack(buffer + got, chunk->bytes);
            break;
        }
        if (withinSession && chunk->quietBefore >= kQuietBeforeNewRun &&
            startsNewRun(buffer + got, chunk->bytes)) {
            break;
        }
        record(buffer + got, chunk->bytes);
        got += chunk->bytes;
        lastByte = Clock::now();
    }
    return got;
}

// Whether the bytes that ended a quiet spell are a password. If they are,
// they are taken and nextRun_ names the run; bytes looked at beyond them go
// back to the line.
bool SimulatedInstrument::startsNewRun(std::uint8_t* first, std::size_t count) {
    std::uint8_t look[kPasswordBytes];
    std::size_t have = std::min(count, kPasswordBytes);
    std::memcpy(look, first, have);
    while (have < kPasswordBytes && startsAPassword(asText(look, have))) {
        const auto more = line_->receive(look + have, kPasswordBytes - have, kPasswordCompletion);
        if (!more || more->bytes == 0) break;
        have += more->bytes;
    }
    const Upgrade upgrade = have == kPasswordBytes ? passwordIn(asText(look, have)) : Upgrade::None;
    if (upgrade == Upgrade::None) {
        if (have > count) line_->putBack(look + count, have - count);
        return false;
    }
    if (count > kPasswordBytes) line_->putBack(first + kPasswordBytes, count - kPasswordBytes);
    record(look, kPasswordBytes);
    nextRun_ = upgrade;
    return true;
}

bool SimulatedInstrument::sendAll(const std::uint8_t* bytes, std::size_t count) {
    std::size_t sent = 0;
    while (sent < count) {
        if (master_ < 0) return false;
        const ssize_t n = ::write(master_, bytes + sent, count - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void SimulatedInstrument::hangUp() {
    // Said before the line goes, so a tool that sees the line gone also
    // sees why.
    hungUp_ = true;
    line_->close();
    ::close(master_);
    master_ = -1;
}

void SimulatedInstrument::wedge() {
    while (!stopping_) std::this_thread::sleep_for(kPollSlice);
}

// Line noise must be waiting at the tool's end before the stream goes on:
// the kernel hands it over on a thread of its own, and noise that came only
// after the tool's last byte would be no noise during the stream. A tool
// whose stream outgrows the line's buffers cannot reach its end before.
void SimulatedInstrument::sendNoise() {
    const auto& noise = script_.noiseDuringStream;
    if (noise.empty() || !sendAll(noise.data(), noise.size()) || slave_ < 0) return;
    const auto deadline = Clock::now() + kNoiseDelivery;
    int pending = 0;
    while (!stopping_ && Clock::now() < deadline &&
           ::ioctl(slave_, FIONREAD, &pending) == 0 &&
           static_cast<std::size_t>(pending) < noise.size()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SimulatedInstrument::answerFirmwareSize(std::uint32_t size) {
    std::uint8_t echo[4];
    putBigEndian(size, echo);
    line_->replying();
    switch (script_.echo) {
        case EchoFault::None:
            sendAll(echo, 4);
            break;
        case EchoFault::AllFF:
            putBigEndian(0xFFFFFFFFu, echo);
            sendAll(echo, 4);
            break;
        case EchoFault::Wrong:
            echo[3] ^= 0x01;
            sendAll(echo, 4);
            break;
        case EchoFault::Short:
            sendAll(echo, 3);
            break;
        case EchoFault::Silent:
            break;
    }
}

void SimulatedInstrument::answerLanguageSize() {
    std::uint8_t reply[16];
    line_->replying();
    putBigEndian(script_.languageSizeField, reply);
    std::memcpy(reply + 4, script_.languageFiller, 8);
    putBigEndian(static_cast<std::uint32_t>(script_.packVersion), reply + 12);
    sendAll(reply, std::min<std::size_t>(script_.languageReplyBytes, sizeof reply));
}

void SimulatedInstrument::receiveStream(std::uint32_t size) {
    std::vector<std::uint8_t> chunk(4096);
    std::uint32_t taken = 0;
    Clock::duration idleAtFirstByte{0};
    Clock::time_point firstByte;
    const auto noteProgress = [&](std::size_t got) {
        if (got == 0) return;
        if (taken == 0) {
            idleAtFirstByte = line_->idle();
            firstByte = Clock::now();
        }
        taken += static_cast<std::uint32_t>(got);
        std::lock_guard lock(mutex_);
        RunReport& report = runs_.back().report;
        report.streamBytes = taken;
        report.streamTime = Clock::now() - firstByte;
        report.lineIdle = line_->idle() - idleAtFirstByte;
    };
    while (taken < size) {
        std::size_t want = std::min<std::size_t>(chunk.size(), size - taken);
        if (script_.hangUpAfterStreamBytes) {
            const std::size_t limit = *script_.hangUpAfterStreamBytes;
            if (taken >= limit) {
                hangUp();
                return;
            }
            want = std::min(want, limit - taken);
        }
        if (script_.stopReadingAfterStreamBytes) {
            const std::size_t limit = *script_.stopReadingAfterStreamBytes;
            if (taken >= limit) return wedge();
            want = std::min(want, limit - taken);
        }
        // The line's idle spell before the first byte belongs to the handshake.
        if (taken == 0) want = std::min<std::size_t>(want, 1);
        const std::size_t got = readExact(chunk.data(), want, true);
        noteProgress(got);
        if (got < want) return;
    }
    {
        std::lock_guard lock(mutex_);
        runs_.back().report.complete = true;
    }
    if (script_.hangUpAfterStreamBytes && taken >= *script_.hangUpAfterStreamBytes) {
        hangUp();
        return;
    }
    reportProgress();
}

void SimulatedInstrument::reportProgress() {
    for (const ProgressStep& step : script_.progress) {
        const auto until = Clock::now() + step.delayBefore;
        while (Clock::now() < until) {
            if (stopping_) return;
            std::this_thread::sleep_for(
                std::min<Clock::duration>(kPollSlice, until - Clock::now()));
        }
        sendAll(&step.value, 1);
    }
}

Upgrade SimulatedInstrument::awaitPassword() {
    std::string window;
    while (!stopping_ && master_ >= 0) {
        std::uint8_t byte = 0;
        if (readExact(&byte, 1, false) == 0) continue;
        window.push_back(static_cast<char>(byte));
        if (window.size() > kPasswordBytes) window.erase(0, window.size() - kPasswordBytes);
        if (const Upgrade upgrade = passwordIn(window); upgrade != Upgrade::None) return upgrade;
    }
    return Upgrade::None;
}

void SimulatedInstrument::serveRun(Upgrade upgrade) {
    std::uint8_t sizeBytes[4];
    if (readExact(sizeBytes, 4, true) < 4) return;
    const std::uint32_t size = bigEndian(sizeBytes);
    {
        std::lock_guard lock(mutex_);
        Run run;
        run.report.upgrade = upgrade;
        run.report.announcedSize = size;
        run.streamStart = received_.size();
        runs_.push_back(run);
    }
    if (upgrade == Upgrade::Firmware) {
        answerFirmwareSize(size);
    } else {
        answerLanguageSize();
    }
    sendNoise();
    receiveStream(size);
    std::lock_guard lock(mutex_);
    runs_.back().report.ended = true;
}

void SimulatedInstrument::serve() {
    while (!stopping_ && master_ >= 0) {
        const Upgrade upgrade =
            nextRun_ != Upgrade::None ? std::exchange(nextRun_, Upgrade::None) : awaitPassword();
        if (upgrade != Upgrade::None) serveRun(upgrade);
    }
}

}  // namespace otdr::sim
