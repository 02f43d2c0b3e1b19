#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <string>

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
        // Keeps the line up while the driver's descriptor comes and goes.
        keeper_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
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

    int master = -1;
    std::string path;

  private:
    int keeper_ = -1;
};

}  // namespace otdr::testing
