#include <windows.h>

#include "Console.h"
#include "Interrupt.h"
#include "TraceInterrupt.h"
#include "PortsMidRun.h"
#include "Win32SerialDriver.h"

namespace otdr {
namespace {

// Written past the C run-time, which would turn \n into CR LF.
constexpr char kInterruptedLine[] =
    "\r\nInterrupted: Upgrade stopped by the user. The port is closed; run the upgrade again "
    "before using the instrument.\r\n";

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

}  // namespace otdr
