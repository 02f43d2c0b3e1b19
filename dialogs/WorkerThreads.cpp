#include "WorkerThreads.h"

#include "DetachedThread.h"

namespace otdr {

bool WorkerThreads::start(WorkerRoutine routine, std::unique_ptr<WorkerHost> host) {
    running_->fetch_add(1);
    // Shared only because std::function wants a body it can copy; the body
    // holds the one reference, so the host still ends on the worker's thread.
    std::shared_ptr<WorkerHost> sharedHost(std::move(host));
    const bool started = startDetachedThread([routine = std::move(routine),
                                              host = std::move(sharedHost),
                                              driver = driver_, running = running_,
                                              slot = slot_]() mutable {
        {
            const RunGuard guard(*slot, *host);
            if (guard.acquired()) routine(*host, *driver);
        }
        host.reset();
        running->fetch_sub(1);
    });
    if (!started) running_->fetch_sub(1);
    return started;
}

}  // namespace otdr
