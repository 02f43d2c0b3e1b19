#pragma once

#include "WorkerThreads.h"

namespace otdr {

// What each Download button runs. An empty routine leaves its button idle.
struct UpgradeRoutines {
    WorkerRoutine firmware;
    WorkerRoutine language;
};

// The upgrades this program offers.
UpgradeRoutines shippedUpgradeRoutines();

}  // namespace otdr
