#include "TraceFileOpen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace otdr {

std::FILE* openReplacing(const std::string& path, std::string& reason) {
    // Without O_NONBLOCK the open of a FIFO waits for a reader, for ever.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = errno == ENXIO ? "it is a FIFO that no program reads" : std::strerror(errno);
        return nullptr;
    }
    // Once open, a reader that is slow for a while is waited for.
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* file =
        flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : ::fdopen(fd, "wb");
    if (!file) {
        reason = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

}  // namespace otdr
