#include "SimulatedInstrument.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace otdr::sim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kFirmwarePassword[] = "mivokart";
constexpr char kLanguagePassword[] = "tarvelo3";
constexpr std::size_t kPasswordBytes = 8;
// A run whose tool goes quiet this long mid-step is over.
constexpr auto kSessionIdleLimit = std::chrono::milliseconds(2000);
constexpr auto kPollSlice = std::chrono::milliseconds(20);

std::uint32_t bigEndian(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

void putBigEndian(std::uint32_t value, std::uint8_t* out) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

SimulatedInstrument::SimulatedInstrument(Script script) : script_(std::move(script)) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);
    if (!name) return;
    // Holding the far end open keeps the line up between two runs of the tool.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return;
    termios raw{};
    if (::tcgetattr(slave_, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
    }
    devicePath_ = name;
    thread_ = std::thread([this] { serve(); });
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

std::vector<Session> SimulatedInstrument::sessions() const {
    std::lock_guard lock(mutex_);
    return sessions_;
}

void SimulatedInstrument::inject(const std::vector<std::uint8_t>& bytes) {
    sendAll(bytes.data(), bytes.size());
}

void SimulatedInstrument::record(const std::uint8_t* bytes, std::size_t count) {
    std::lock_guard lock(mutex_);
    received_.insert(received_.end(), bytes, bytes + count);
}

void SimulatedInstrument::pace(std::size_t count) {
    if (!script_.pacedAtLineRate) return;
    if (pacedBytes_ == 0) paceStart_ = Clock::now();
    pacedBytes_ += count;
    std::this_thread::sleep_until(paceStart_ + kByteTimeAtLineRate * pacedBytes_);
}

bool SimulatedInstrument::readExact(std::uint8_t* buffer, std::size_t count, bool withinSession) {
    std::size_t got = 0;
    auto lastByte = Clock::now();
    while (got < count) {
        if (stopping_ || master_ < 0) return false;
        if (withinSession && Clock::now() - lastByte > kSessionIdleLimit) return false;
        pollfd pfd{master_, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(kPollSlice.count()));
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0 || !(pfd.revents & POLLIN)) continue;
        const ssize_t n = ::read(master_, buffer + got, count - got);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        record(buffer + got, static_cast<std::size_t>(n));
        got += static_cast<std::size_t>(n);
        lastByte = Clock::now();
    }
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
    ::close(master_);
    master_ = -1;
    hungUp_ = true;
}

void SimulatedInstrument::answerFirmwareSize(std::uint32_t size) {
    std::uint8_t echo[4];
    putBigEndian(size, echo);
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

bool SimulatedInstrument::answerLanguageSize() {
    std::uint8_t reply[16];
    putBigEndian(script_.languageSizeField, reply);
    std::memcpy(reply + 4, script_.languageFiller, 8);
    putBigEndian(static_cast<std::uint32_t>(script_.packVersion), reply + 12);
    sendAll(reply, std::min<std::size_t>(script_.languageReplyBytes, sizeof reply));
    return true;
}

void SimulatedInstrument::receiveStream(std::uint32_t size) {
    std::vector<std::uint8_t> chunk(4096);
    std::uint32_t taken = 0;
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
        if (script_.pacedAtLineRate) want = std::min<std::size_t>(want, 64);
        if (!readExact(chunk.data(), want, true)) return;
        pace(want);
        taken += static_cast<std::uint32_t>(want);
        std::lock_guard lock(mutex_);
        auto& stream = sessions_.back().stream;
        stream.insert(stream.end(), chunk.begin(), chunk.begin() + static_cast<long>(want));
    }
    {
        std::lock_guard lock(mutex_);
        sessions_.back().complete = true;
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

void SimulatedInstrument::serve() {
    std::string window;
    while (!stopping_ && master_ >= 0) {
        std::uint8_t byte = 0;
        if (!readExact(&byte, 1, false)) continue;
        window.push_back(static_cast<char>(byte));
        if (window.size() > kPasswordBytes) window.erase(0, window.size() - kPasswordBytes);

        Upgrade upgrade = Upgrade::None;
        if (window == kFirmwarePassword) upgrade = Upgrade::Firmware;
        if (window == kLanguagePassword) upgrade = Upgrade::Language;
        if (upgrade == Upgrade::None) continue;
        window.clear();
        pacedBytes_ = 0;

        std::uint8_t sizeBytes[4];
        if (!readExact(sizeBytes, 4, true)) continue;
        const std::uint32_t size = bigEndian(sizeBytes);
        {
            std::lock_guard lock(mutex_);
            sessions_.push_back(Session{upgrade, size, {}, false});
        }
        if (upgrade == Upgrade::Firmware) {
            answerFirmwareSize(size);
        } else {
            answerLanguageSize();
        }
        receiveStream(size);
    }
}

}  // namespace otdr::sim
