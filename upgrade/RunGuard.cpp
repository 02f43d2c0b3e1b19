#include "RunGuard.h"

namespace otdr {
namespace {

std::atomic<bool> runActive{false};

}  // namespace

RunGuard::RunGuard(WorkerHost& host) : acquired_(!runActive.exchange(true)) {
    if (!acquired_) host.showMessage(kBusyText, kBusyCaption);
}

RunGuard::~RunGuard() {
    if (acquired_) runActive.store(false);
}

bool RunGuard::busy() { return runActive.load(); }

}  // namespace otdr
