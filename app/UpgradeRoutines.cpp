/*
 * Fills the shipped routines; firmware runs a FirmwareWorker on the given host and driver,
 * returning its result.
 */
#include "UpgradeRoutines.h"

#include "FirmwareWorker.h"

namespace otdr {

UpgradeRoutines shippedUpgradeRoutines() {
    UpgradeRoutines routines;
    routines.firmware = [](WorkerHost& host, SerialDriver& driver) {
        return FirmwareWorker(host, driver).run();
    };
    return routines;
}

}  // namespace otdr
