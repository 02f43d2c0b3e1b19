#pragma once

namespace otdr {

// From here on Ctrl+C (and SIGTERM) ends the program with a clear message
// instead of leaving a run hanging; the kernel closes the port as the
// process ends. Call before any other thread starts.
void endRunsOnInterrupt();

}  // namespace otdr
