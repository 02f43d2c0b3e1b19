/*
 * Opens a pseudo-terminal master, grants and unlocks it, then opens the slave end and makes it
 * raw. A failure before the slave opens returns at once with devicePath empty, leaving any
 * descriptor already opened for the caller to close.
 */
#include "PseudoTerminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace otdr::sim {

PseudoTerminal openPseudoTerminal() {
    PseudoTerminal line;
    line.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line.master < 0 || ::grantpt(line.master) != 0 || ::unlockpt(line.master) != 0) {
        return line;
    }
    const char* name = ::ptsname(line.master);
    if (!name) return line;
    line.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line.slave < 0) return line;
    termios raw{};
    if (::tcgetattr(line.slave, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(line.slave, TCSANOW, &raw);
    }
    line.devicePath = name;
    return line;
}

}  // namespace otdr::sim
