#include <unistd.h>

#include <cerrno>

#include "StandardOutput.h"

namespace otdr {

void writeStandardOutput(const char* text, std::size_t length) noexcept {
    while (length > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, text, length);
        if (written < 0 && errno == EINTR) continue;
        // A reader that has gone never stops a run.
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

}  // namespace otdr
