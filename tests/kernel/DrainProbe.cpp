// otdr-drain-probe: how long the last byte of a language stream takes to
// reach the instrument after the tool's last write returns. Plays the
// tool's side of two language runs against otdr-sim, one byte per write as
// the tool writes: the first reads the progress byte at once, the second
// drains the output (tcdrain) first. Prints one line of times.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kPackBytes = 65536;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool writeAll(int fd, const void* bytes, std::size_t count) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t n = ::write(fd, p, count);
        if (n <= 0) return false;
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readExact(int fd, std::uint8_t* buffer, std::size_t count, int limitMs) {
    std::size_t got = 0;
    const auto start = Clock::now();
    while (got < count) {
        const int left = limitMs - static_cast<int>(msSince(start));
        if (left <= 0) return false;
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, left) <= 0) continue;
        const ssize_t n = ::read(fd, buffer + got, count - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

struct RunTimes {
    int queuedAfterLastWrite = -1;
    double drainMs = 0;
    double toProgressMs = 0;
};

bool languageRun(int fd, bool drainFirst, RunTimes& times) {
    const std::uint8_t header[12] = {'t', 'a', 'r', 'v', 'e', 'l', 'o', '3', 0, 1, 0, 0};
    std::uint8_t reply[16];
    if (!writeAll(fd, header, sizeof header) || !readExact(fd, reply, sizeof reply, 9000)) {
        return false;
    }
    for (std::uint32_t i = 0; i < kPackBytes; ++i) {
        const auto byte = static_cast<std::uint8_t>(i);
        if (!writeAll(fd, &byte, 1)) return false;
    }
    const auto lastWrite = Clock::now();
    ::ioctl(fd, TIOCOUTQ, &times.queuedAfterLastWrite);
    if (drainFirst) {
        ::tcdrain(fd);
        times.drainMs = msSince(lastWrite);
    }
    std::uint8_t progress = 0;
    if (!readExact(fd, &progress, 1, 10000)) return false;
    times.toProgressMs = msSince(lastWrite);
    // The instrument's quiet spell that marks the end of a run.
    ::usleep(100'000);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: otdr-drain-probe DEVICE\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios line{};
    if (fd < 0 || ::tcgetattr(fd, &line) != 0) {
        std::fprintf(stderr, "otdr-drain-probe: cannot open %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    ::cfmakeraw(&line);
    line.c_cflag = (line.c_cflag & ~static_cast<tcflag_t>(CRTSCTS)) | CLOCAL | CREAD;
    ::cfsetispeed(&line, B115200);
    ::cfsetospeed(&line, B115200);
    ::tcsetattr(fd, TCSANOW, &line);
    ::tcflush(fd, TCIOFLUSH);

    RunTimes plain;
    RunTimes drained;
    if (!languageRun(fd, false, plain) || !languageRun(fd, true, drained)) {
        std::fprintf(stderr, "otdr-drain-probe: the run on %s did not complete\n", argv[1]);
        return 1;
    }
    std::printf("queued after last write %d bytes; last write to progress byte %.1f ms; "
                "tcdrain %.1f ms, then progress byte after %.1f ms\n",
                plain.queuedAfterLastWrite, plain.toProgressMs, drained.drainMs,
                drained.toProgressMs);
    return 0;
}
