#pragma once

#include <atomic>

#include "WorkerHost.h"

namespace otdr {

// The one port slot of a window: only one upgrade started from that window
// may run at a time. Each window has a slot of its own; the command line's
// parallel runs each hold their own port and need none.
class RunSlot {
  public:
    // Whether some run holds the slot now.
    bool busy() const { return taken_.load(); }

  private:
    friend class RunGuard;
    std::atomic<bool> taken_{false};
};

// Claims a slot for one run before the run touches anything; a run that
// finds it taken tells the user and ends without touching the window's bars,
// lines or the port.
class RunGuard {
  public:
    static constexpr const char* kBusyText =
        "Another upgrade is running. Wait until it has finished, then start again.";
    static constexpr const char* kBusyCaption = "Upgrade Running";

    RunGuard(RunSlot& slot, WorkerHost& host);
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    bool acquired() const { return acquired_; }

  private:
    RunSlot& slot_;
    bool acquired_;
};

}  // namespace otdr
