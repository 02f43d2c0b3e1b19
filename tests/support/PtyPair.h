#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace otdr::testing {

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
