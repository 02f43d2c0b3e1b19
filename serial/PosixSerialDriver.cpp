#include "PosixSerialDriver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>

#include "LineTime.h"
#include "OutputDrain.h"
#include "PortProfile.h"
#include "TtySysfs.h"

namespace otdr {
namespace {

using Clock = std::chrono::steady_clock;

OpenFailure failureForOpenErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
            return OpenFailure::Missing;
        case EACCES:
        case EPERM:
        case EROFS:
            return OpenFailure::PermissionDenied;
        case EBUSY:
            return OpenFailure::Busy;
        // A legacy port without a UART refuses to start up.
        case EIO:
            return OpenFailure::NoUart;
        default:
            return OpenFailure::Other;
    }
}

speed_t speedFor(std::uint32_t baudRate) {
    switch (baudRate) {
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            return B0;
    }
}

class PosixSerialDevice final : public SerialDevice {
  public:
    PosixSerialDevice(int fd, double timeScale, PosixSystemCalls calls, OpenPortWatch* watch)
        : fd_(fd), timeScale_(timeScale), calls_(calls), watch_(watch) {
        if (watch_) watch_->opened(fd_);
    }

    // What a run left unsent is not for the instrument any more; kept, it
    // would also hold the close for the port's closing_wait (30 s) on a
    // line that takes nothing.
    ~PosixSerialDevice() override {
        if (watch_) watch_->closing(fd_);
        ::tcflush(fd_, TCOFLUSH);
        ::close(fd_);
    }

    bool getLineSettings(LineSettings& settings) override {
        if (::tcgetattr(fd_, &termios_) != 0) return false;
        haveTermios_ = true;
        settings.baudRate = 0;
        settings.byteSize = 8;
        settings.parity = Parity::None;
        settings.stopBits = (termios_.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One;
        settings.flowControl = (termios_.c_cflag & CRTSCTS) != 0 ||
                               (termios_.c_iflag & (IXON | IXOFF)) != 0;
        return true;
    }

    bool setLineSettings(const LineSettings& settings) override {
        if (!haveTermios_ && ::tcgetattr(fd_, &termios_) != 0) return false;
        termios next = termios_;
        const speed_t speed = speedFor(settings.baudRate);
        if (speed == B0 || settings.byteSize != 8 || settings.parity != Parity::None ||
            settings.stopBits != StopBits::One) {
            return false;
        }
        makeRaw(next);
        next.c_cflag = (next.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB)) | CS8;
        if (!settings.flowControl) next.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        if (::cfsetispeed(&next, speed) != 0 || ::cfsetospeed(&next, speed) != 0) return false;
        if (::tcsetattr(fd_, TCSANOW, &next) != 0) return false;
        termios_ = next;
        baudRate_ = settings.baudRate;
        return true;
    }

    // The kernel's tty queues have a fixed size; asking for 1,024 bytes
    // each way is always satisfied.
    bool setQueueSizes(std::uint32_t, std::uint32_t) override { return true; }

    bool getProperties(DriverProperties& properties) override {
        properties.providerCapabilities = kCapabilityTotalTimeouts;
        return true;
    }

    bool setTimeouts(const Timeouts& timeouts) override {
        timeouts_ = timeouts;
        return true;
    }

    bool read(std::uint8_t* buffer, std::size_t count, std::size_t& received) override;
    bool write(const std::uint8_t* bytes, std::size_t count) override;
    bool drainOutput() override;

    void purgeInput() override { ::tcflush(fd_, TCIFLUSH); }

    std::size_t pendingInput() override {
        int pending = 0;
        if (::ioctl(fd_, FIONREAD, &pending) != 0 || pending < 0) return 0;
        return static_cast<std::size_t>(pending);
    }

  private:
    // Bytes pass untouched. Software flow control goes always: a tty starts
    // with it on, and the instrument's data and progress bytes 17 and 19
    // would be taken for XON and XOFF.
    static void makeRaw(termios& t) {
        t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                            ICRNL | IUCLC | IMAXBEL | IXON | IXOFF | IXANY);
        t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
        // The instrument's cable carries no carrier detect; a port that
        // honoured it could hang up in the middle of an upgrade.
        t.c_cflag |= CREAD | CLOCAL;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
    }

    Clock::duration scaled(double ms) const {
        return std::chrono::microseconds(
            static_cast<long long>(std::llround(ms * timeScale_ * 1000.0)));
    }

    Clock::duration totalReadTimeout(std::size_t count) const {
        return scaled(static_cast<double>(timeouts_.readTotalMultiplierMs) *
                          static_cast<double>(count) +
                      timeouts_.readTotalConstantMs);
    }

    // What the write time-outs allow past the queue's own time at the line
    // rate; as on Windows, write time-outs of zero set no bound.
    std::optional<Clock::duration> writeMargin(std::size_t count = 0) const {
        if (timeouts_.writeTotalMultiplierMs == 0 && timeouts_.writeTotalConstantMs == 0) {
            return std::nullopt;
        }
        return scaled(static_cast<double>(timeouts_.writeTotalMultiplierMs) *
                          static_cast<double>(count) +
                      timeouts_.writeTotalConstantMs);
    }

    bool outputQueued(std::size_t& queued) const {
        int bytes = 0;
        if (calls_.outputQueued(fd_, &bytes) != 0 || bytes < 0) return false;
        queued = static_cast<std::size_t>(bytes);
        return true;
    }

    bool awaitWritable(std::size_t count);

    int fd_;
    double timeScale_;
    PosixSystemCalls calls_;
    OpenPortWatch* watch_;
    termios termios_{};
    bool haveTermios_ = false;
    Timeouts timeouts_{};
    std::uint32_t baudRate_ = kLineBaudRate;
};

bool PosixSerialDevice::read(std::uint8_t* buffer, std::size_t count, std::size_t& received) {
    received = 0;
    const Clock::time_point deadline = Clock::now() + totalReadTimeout(count);
    while (received < count) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return true;
        pollfd pfd{fd_, POLLIN, 0};
        const int ready = calls_.poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (ready == 0) continue;
        if (pfd.revents & (POLLERR | POLLNVAL)) return false;
        const ssize_t n = calls_.read(fd_, buffer + received, count - received);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        // Readable yet nothing to read: the other end hung up.
        if (n == 0) return false;
        received += static_cast<std::size_t>(n);
    }
    return true;
}

// The driver's queue is full: waits until it takes more, as long as the
// queue plus `count` bytes may take at the line rate and the write time-outs.
bool PosixSerialDevice::awaitWritable(std::size_t count) {
    std::size_t queued = 0;
    if (!outputQueued(queued)) return false;
    const Clock::time_point deadline = sendDeadline(queued, baudRate_, writeMargin(count));
    for (;;) {
        int waitMs = -1;
        if (deadline != Clock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            waitMs = static_cast<int>(left.count());
        }
        pollfd pfd{fd_, POLLOUT, 0};
        const int ready = calls_.poll(&pfd, 1, waitMs);
        // A hung-up line shows writable too; the write then tells why.
        if (ready > 0) return (pfd.revents & POLLOUT) != 0;
        if (ready < 0 && errno != EINTR) return false;
    }
}

bool PosixSerialDevice::write(const std::uint8_t* bytes, std::size_t count) {
    std::size_t sent = 0;
    while (sent < count) {
        const ssize_t n = calls_.write(fd_, bytes + sent, count - sent);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN && awaitWritable(count - sent)) continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// tcdrain() would wait for ever on an adapter that has stopped sending;
// the queue is watched instead, against a deadline.
bool PosixSerialDevice::drainOutput() {
    return waitUntilSent([this](std::size_t& queued) { return outputQueued(queued); }, baudRate_,
                         writeMargin());
}

}  // namespace

bool portLacksUart(const std::string& devicePath) {
    std::error_code error;
    const std::filesystem::path device = std::filesystem::canonical(devicePath, error);
    if (error) return false;
    const auto entry = readTtySysfs(kSysClassTty, device.filename().string());
    return entry && isUartlessLegacyPort(*entry);
}

std::unique_ptr<SerialDevice> PosixSerialDriver::refuse(int fd, OpenFailure why) {
    if (fd >= 0) ::close(fd);
    lastFailure_ = why;
    return nullptr;
}

std::unique_ptr<SerialDevice> PosixSerialDriver::open(const std::string& devicePath) {
    lastFailure_ = OpenFailure::None;
    // Non-blocking for good: a port waiting for carrier cannot hang the
    // open, nor a line that stops taking bytes a write.
    const int fd = calls_.open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return refuse(fd, failureForOpenErrno(errno));
    if (calls_.lacksUart(devicePath)) return refuse(fd, OpenFailure::NoUart);
    // A port the kernel could not start up opens, then fails every ioctl
    // with EIO; isatty() is the first to ask.
    if (!calls_.isatty(fd)) {
        return refuse(fd, errno == EIO ? OpenFailure::NoUart : OpenFailure::NotASerialPort);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return refuse(fd, errno == EWOULDBLOCK ? OpenFailure::Busy : OpenFailure::Other);
    }
    // Whoever else holds the tty open keeps its input queue alive between
    // runs; what the instrument sent after an interrupted run would be
    // taken for the answer to this run's password.
    ::tcflush(fd, TCIFLUSH);
    return std::make_unique<PosixSerialDevice>(fd, timeScale_, calls_, watch_);
}

}  // namespace otdr
