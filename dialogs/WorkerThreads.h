#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "SerialDriver.h"
#include "WorkerHost.h"

namespace otdr {

// One whole upgrade, run on a thread of its own; returns 0 like a thread
// routine.
using WorkerRoutine = std::function<int(WorkerHost&, SerialDriver&)>;

// Starts upgrade routines on detached threads and counts those still
// running. Nothing here ever waits for a worker, so a worker blocked on the
// window's thread cannot block that thread in turn.
class WorkerThreads {
  public:
    explicit WorkerThreads(std::shared_ptr<SerialDriver> driver)
        : driver_(std::move(driver)), running_(std::make_shared<std::atomic<int>>(0)) {}

    // Returns at once; false if no thread could be started. The host is
    // destroyed on the worker's thread before the run counts as ended.
    bool start(WorkerRoutine routine, std::unique_ptr<WorkerHost> host);

    int running() const { return running_->load(); }

  private:
    std::shared_ptr<SerialDriver> driver_;
    // Shared with the threads, so a late worker never touches this object.
    std::shared_ptr<std::atomic<int>> running_;
};

}  // namespace otdr
