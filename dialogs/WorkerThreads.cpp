#include "WorkerThreads.h"

#include <system_error>
#include <thread>

namespace otdr {

bool WorkerThreads::start(WorkerRoutine routine, std::unique_ptr<WorkerHost> host) {
    running_->fetch_add(1);
    try {
        std::thread([routine = std::move(routine), host = std::move(host), driver = driver_,
                     running = running_, slot = slot_]() mutable {
            {
                const RunGuard guard(*slot, *host);
                if (guard.acquired()) routine(*host, *driver);
            }
            host.reset();
            running->fetch_sub(1);
        }).detach();
    } catch (const std::system_error&) {
        running_->fetch_sub(1);
        return false;
    }
    return true;
}

}  // namespace otdr
