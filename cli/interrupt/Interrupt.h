#pragma once

namespace otdr {

// Call first thing in main. From then on Ctrl+C and a request to terminate
// end the program at once with one "Interrupted:" line on standard error and
// exit code 1, leaving the port free and its pending input discarded; a
// standard output or error that nobody reads any more never ends a run.
// Starts no thread.
void endRunsOnInterrupt();

}  // namespace otdr
