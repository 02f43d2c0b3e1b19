#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

namespace otdr::testing {

// A pseudo-terminal holds some 20 KiB that its reader has not taken yet
// (68 KiB at most on any kernel). A stream this long must block in a write
// long before its end, so a line that goes after a few thousand bytes is
// met by the tool still writing, however the threads are scheduled.
inline constexpr std::size_t kStreamBeyondPtyBuffers = 300000;

// A bare pseudo-terminal: the test plays the instrument on `master`, the
// driver under test opens `path`.
class PtyPair {
  public:
    PtyPair() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        if (const char* name = ::ptsname(master)) path = name;
        // Keeps the line up while the driver's descriptor comes and goes;
        // raw, as an instrument's line, so bytes wait without a line end.
        keeper_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        if (keeper_ >= 0 && ::tcgetattr(keeper_, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(keeper_, TCSANOW, &raw);
        }
    }
    ~PtyPair() {
        if (keeper_ >= 0) ::close(keeper_);
        hangUp();
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    void hangUp() {
        if (master >= 0) ::close(master);
        master = -1;
    }

    // Waits until `count` bytes written on `master` wait on the driver's
    // side: the kernel hands them over on a thread of its own. False after
    // 10 s without.
    bool awaitPendingInput(int count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            int pending = -1;
            if (::ioctl(keeper_, FIONREAD, &pending) == 0 && pending >= count) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int master = -1;
    std::string path;

  private:
    int keeper_ = -1;
};

}  // namespace otdr::testing
