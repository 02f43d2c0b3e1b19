/*
 * Builds the routine behind each Download button. Each routine makes a worker over the host and
 * driver it is given, runs it, and returns its result.
 */
#include "UpgradeRoutines.h"

#include "FirmwareWorker.h"
#include "LanguageWorker.h"

namespace otdr {

UpgradeRoutines shippedUpgradeRoutines() {
    UpgradeRoutines routines;
    routines.firmware = [](WorkerHost& host, SerialDriver& driver) {
        return FirmwareWorker(host, driver).run();
    };
    routines.language = [](WorkerHost& host, SerialDriver& driver) {
        return LanguageWorker(host, driver).run();
    };
    return routines;
}

}  // namespace otdr
