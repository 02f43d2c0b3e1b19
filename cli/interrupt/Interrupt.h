#pragma once

namespace otdr {

// Call first thing in main. From then on Ctrl+C and a request to terminate
// end the program at once with one "Interrupted:" line on standard error and
// exit code 1, leaving the port free and its pending input discarded; a
// standard output or error that nobody reads any more never ends a run.
// Starts no thread.
void endRunsOnInterrupt();

// What the handler does to the ports: throws away both queues of every port
// a run has open. Async-signal-safe.
void discardQueuesOfOpenPorts() noexcept;

}  // namespace otdr
