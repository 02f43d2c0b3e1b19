/*
 * Blocks SIGINT and SIGTERM, then has a detached thread wait for either one, print the interrupted
 * line to standard error and end the process with status 1.
 */
#include "Interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace otdr {
namespace {

constexpr char kInterruptedLine[] =
    "\nInterrupted: Upgrade stopped by the user. The port is closed; run the upgrade again "
    "before using the instrument.\n";

}  // namespace

void endRunsOnInterrupt() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The mask is set before the thread starts, so the waiting thread and every thread started
    // later inherit it, and only sigwait receives these signals.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int received = 0;
        if (sigwait(&signals, &received) != 0) return;
        // A raw write and _exit are used, so no stdio lock is taken and no atexit handler or
        // buffer flush runs while other threads may be mid-run.
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, kInterruptedLine, sizeof kInterruptedLine - 1);
        ::_exit(1);
    }).detach();
}

}  // namespace otdr
