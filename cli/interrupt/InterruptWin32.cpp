#include <windows.h>

#include "Console.h"
#include "Interrupt.h"
#include "RunTable.h"

namespace otdr {
namespace {

// Written past the C run-time, which would turn \n into CR LF.
constexpr char kInterruptedLine[] =
    "\r\nInterrupted: Upgrade stopped by the user. The port is closed; run the upgrade again "
    "before using the instrument.\r\n";

// What the instrument sent is thrown away, so the next run starts on a
// quiet line, and what was not yet sent, so the instrument gets nothing
// more of a stopped run; ending the process closes the port.
void discardQueues(std::intptr_t port) noexcept {
    ::PurgeComm(reinterpret_cast<HANDLE>(port), PURGE_TXCLEAR | PURGE_RXCLEAR);
}

// Windows runs this on a thread of its own. Ending the process at once
// closes the port; nothing of the run is left to tidy.
BOOL WINAPI onConsoleControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT: {
            char parallel[kInterruptLineBytes];
            const std::size_t length = parallelInterruptLine(parallel, sizeof parallel);
            discardQueuesOfOpenPorts();
            DWORD written = 0;
            if (length > 0) {
                ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), parallel, static_cast<DWORD>(length),
                            &written, nullptr);
            } else {
                ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), kInterruptedLine,
                            sizeof kInterruptedLine - 1, &written, nullptr);
            }
            closeTracesOnInterrupt();
            makeInterruptReport();
            restoreConsole();
            ::TerminateProcess(::GetCurrentProcess(), 1);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

void endRunsOnInterrupt() { ::SetConsoleCtrlHandler(onConsoleControl, TRUE); }

void discardQueuesOfOpenPorts() noexcept { forEachOpenPort(discardQueues); }

}  // namespace otdr
