#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "RunGuard.h"
#include "SerialDriver.h"
#include "WorkerHost.h"

namespace otdr {

// One whole upgrade, run on a thread of its own; returns 0 like a thread
// routine.
using WorkerRoutine = std::function<int(WorkerHost&, SerialDriver&)>;

// Starts a window's upgrade routines on detached threads and counts those
// still running. The window's one port slot lives here: a routine runs only
// once its thread holds the slot, and a start while another run holds it is
// refused through that run's host. Nothing here ever waits for a worker, so
// a worker blocked on the window's thread cannot block that thread in turn.
class WorkerThreads {
  public:
    explicit WorkerThreads(std::shared_ptr<SerialDriver> driver)
        : driver_(std::move(driver)),
          running_(std::make_shared<std::atomic<int>>(0)),
          slot_(std::make_shared<RunSlot>()) {}

    // Returns at once; false if no thread could be started. The host is
    // destroyed on the worker's thread before the run counts as ended.
    bool start(WorkerRoutine routine, std::unique_ptr<WorkerHost> host);

    int running() const { return running_->load(); }

    // The window's slot; it outlives the window while a run still holds it.
    std::shared_ptr<const RunSlot> slot() const { return slot_; }

  private:
    std::shared_ptr<SerialDriver> driver_;
    // Shared with the threads, so a late worker never touches this object.
    std::shared_ptr<std::atomic<int>> running_;
    std::shared_ptr<RunSlot> slot_;
};

}  // namespace otdr
