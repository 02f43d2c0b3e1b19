/*
 * Claims a window's run slot atomically and frees it on destruction, but only if this guard
 * claimed it.
 */
#include "RunGuard.h"

namespace otdr {

RunGuard::RunGuard(RunSlot& slot, WorkerHost& host)
    : slot_(slot), acquired_(!slot.taken_.exchange(true)) {
    if (!acquired_) host.showMessage(kBusyText, kBusyCaption);
}

RunGuard::~RunGuard() {
    if (acquired_) slot_.taken_.store(false);
}

}  // namespace otdr
