#pragma once

#include <functional>

#include "DiagnosedRun.h"
#include "RunTable.h"
#include "SerialDriver.h"
#include "WorkerHost.h"

namespace otdr {

// One worker's upgrade through the host and the driver it is handed.
using WorkerRun = std::function<void(WorkerHost& host, SerialDriver& driver)>;

// What one run wears besides its worker and host, decided before it is put
// together, so that each piece is handed what it needs: the driver its row
// of the interrupt table, the worker the diagnosed run's host and driver.
struct RunDecorations {
    RunTableRow& row;
    // Watches the run for the hints and the trace; null for a run that
    // goes unwatched.
    DiagnosedRun* diagnosed = nullptr;
};

// Puts one run together on a driver of its own and runs it. Returns why the
// port could not be opened, if it could not.
OpenFailure runDecorated(const WorkerRun& run, WorkerHost& host, const RunDecorations& decorations);

}  // namespace otdr
