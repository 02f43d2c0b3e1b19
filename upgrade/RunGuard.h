#pragma once

#include <atomic>

#include "WorkerHost.h"

namespace otdr {

// Only one upgrade run at a time may hold the port. Both workers claim the
// one slot before they touch anything; a run that finds it taken tells the
// user and ends without touching the window's bars, lines or the port.
class RunGuard {
  public:
    static constexpr const char* kBusyText =
        "Another upgrade is running. Wait until it has finished, then start again.";
    static constexpr const char* kBusyCaption = "Upgrade Running";

    explicit RunGuard(WorkerHost& host);
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    bool acquired() const { return acquired_; }

    // Whether some run holds the slot now.
    static bool busy();

  private:
    bool acquired_;
};

}  // namespace otdr
