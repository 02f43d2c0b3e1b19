#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace otdr {

// Whether the device (after following links such as /dev/serial/by-id/..)
// is an on-board port (ttyS0..) whose name the kernel keeps with no UART
// behind it. Such a port opens and takes writes, yet nothing ever answers.
bool portLacksUart(const std::string& devicePath);

// The system calls of opening and of the data path, replaceable so that
// tests can make one return EINTR, a short count or an errno where the
// kernel would rarely do it.
struct PosixSystemCalls {
    int (*poll)(pollfd* fds, nfds_t count, int timeoutMs) = ::poll;
    ssize_t (*read)(int fd, void* buffer, size_t count) = ::read;
    ssize_t (*write)(int fd, const void* bytes, size_t count) = ::write;
    int (*open)(const char* path, int flags) = [](const char* path, int flags) {
        return ::open(path, flags);
    };
    int (*isatty)(int fd) = ::isatty;
    bool (*lacksUart)(const std::string& devicePath) = portLacksUart;
    // Bytes written and not yet sent (TIOCOUTQ).
    int (*outputQueued)(int fd, int* bytes) = [](int fd, int* bytes) {
        return ::ioctl(fd, TIOCOUTQ, bytes);
    };
};

}  // namespace otdr
