#include "ReplaceFile.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace otdr {
namespace {

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// The mode a newly created file would get.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Holds Ctrl+C and termination back while it lives, so that an interrupt
// ends the program only once the new file is in place or gone again.
class SignalsHeldBack {
  public:
    SignalsHeldBack() {
        sigset_t endings;
        sigemptyset(&endings);
        sigaddset(&endings, SIGINT);
        sigaddset(&endings, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &endings, &previous_);
    }
    ~SignalsHeldBack() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace

bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    const SignalsHeldBack heldBack;
    // Same folder, so the rename stays on one file system and is atomic.
    std::string temporaryName = path + ".XXXXXX";
    std::vector<char> name(temporaryName.begin(), temporaryName.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    temporaryName = name.data();

    const bool written =
        writeAll(fd, bytes) && ::fchmod(fd, newFileMode()) == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(temporaryName.c_str(), path.c_str()) == 0) return true;
    ::unlink(temporaryName.c_str());
    return false;
}

}  // namespace otdr
