#pragma once

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

namespace otdr {

// The system calls of the data path, replaceable so that tests can make one
// return EINTR or a short count where the kernel would rarely do it.
struct PosixSystemCalls {
    int (*poll)(pollfd* fds, nfds_t count, int timeoutMs) = ::poll;
    ssize_t (*read)(int fd, void* buffer, size_t count) = ::read;
    ssize_t (*write)(int fd, const void* bytes, size_t count) = ::write;
};

}  // namespace otdr
