#include "Interrupt.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "RunTable.h"

namespace otdr {
namespace {

constexpr char kInterruptedWithPort[] =
    "\nInterrupted: Upgrade stopped by the user. The port is closed; run the upgrade again "
    "before using the instrument.\n";
constexpr char kInterruptedWithoutPort[] = "\nInterrupted: Upgrade stopped by the user.\n";

template <std::size_t N>
void writeLine(const char (&line)[N]) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, N - 1);
}

// What the instrument sent is thrown away, so the next run starts on a
// quiet line, and what was not yet sent, so the instrument gets nothing
// more of a stopped run; ending the process closes the port. Closing it
// here would pull it from under a run still writing on another thread.
void discardQueues(std::intptr_t port) noexcept { ::tcflush(static_cast<int>(port), TCIOFLUSH); }

// Only async-signal-safe calls: the run ends between two system calls of
// the worker, whatever it was doing.
void endRun(int) {
    // The ports mid-run are named as they stand now, before anything is
    // done to the ports that could end a run on another thread.
    char parallel[kInterruptLineBytes];
    const std::size_t length = parallelInterruptLine(parallel, sizeof parallel);
    discardQueuesOfOpenPorts();
    closeTracesOnInterrupt();
    if (length > 0) {
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, parallel, length);
    } else if (anyPortOpened()) {
        writeLine(kInterruptedWithPort);
    } else {
        writeLine(kInterruptedWithoutPort);
    }
    makeInterruptReport();
    ::_exit(1);
}

void handle(int signal) {
    struct sigaction action {};
    action.sa_handler = endRun;
    sigfillset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

void handleUnlessIgnored(int signal) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    if (current.sa_handler != SIG_IGN) handle(signal);
}

}  // namespace

void endRunsOnInterrupt() {
    // A write to a closed pipe fails with EPIPE instead of killing us after
    // the firmware has gone out but before the flash result.
    ::signal(SIGPIPE, SIG_IGN);

    // A shell starts background jobs with Ctrl+C ignored, and nohup ignores
    // the hang-up; they stay that way. The terminal closing mid-upgrade is
    // an interrupt too.
    handleUnlessIgnored(SIGINT);
    handleUnlessIgnored(SIGHUP);
    handle(SIGTERM);

    // Whoever started us may have held these back; an interrupt that came
    // before this point arrives now, with the handler in place.
    sigset_t endings;
    sigemptyset(&endings);
    sigaddset(&endings, SIGINT);
    sigaddset(&endings, SIGTERM);
    sigaddset(&endings, SIGHUP);
    ::sigprocmask(SIG_UNBLOCK, &endings, nullptr);
}

void discardQueuesOfOpenPorts() noexcept { forEachOpenPort(discardQueues); }

}  // namespace otdr
