/*
 * Runs one worker on a fresh platform driver tied to its interrupt-table row, through the
 * diagnosed run's host and driver when watched, and returns the driver's open failure.
 */
#include "DecoratedRun.h"

#include "PlatformSerialDriver.h"

namespace otdr {

OpenFailure runDecorated(const WorkerRun& run, WorkerHost& host,
                         const RunDecorations& decorations) {
    const std::shared_ptr<SerialDriver> platform = makePlatformSerialDriver(&decorations.row);
    if (DiagnosedRun* diagnosed = decorations.diagnosed) {
        run(diagnosed->host(), diagnosed->driverThrough(*platform));
    } else {
        run(host, *platform);
    }
    return platform->lastOpenFailure();
}

}  // namespace otdr
