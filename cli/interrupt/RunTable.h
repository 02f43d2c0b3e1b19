#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "OpenPortWatch.h"

namespace otdr {

// The runs going on in this process, for the handler of an interrupt that
// ends it at once: one fixed table, as that handler may neither allocate
// nor take a lock. A run holds a row from before its port opens until its
// port and its trace are closed; the row names the port, and holds the
// port's system handle while it is open and the trace's descriptor while
// one is written.
inline constexpr std::size_t kMaxParallelPorts = 32;

class RunTableRow final : public OpenPortWatch {
  public:
    // Takes row `row`; among runs side by side it is the run's place on
    // the board, so that the interrupt line names the ports in that order.
    // A row out of range, or taken, leaves the run unseen by the handler.
    RunTableRow(std::size_t row, const std::string& portName);
    ~RunTableRow() override;
    RunTableRow(const RunTableRow&) = delete;
    RunTableRow& operator=(const RunTableRow&) = delete;

    void opened(std::intptr_t handle) noexcept override;
    void closing(std::intptr_t handle) noexcept override;

    // The run's trace, begun at `start`: the handler ends it with a line of
    // its own. traceClosing() comes before the descriptor is closed.
    void traceOpened(int fd, std::chrono::steady_clock::time_point start) noexcept;
    void traceClosing() noexcept;
    // Around each write to the trace, so that the handler's line is its
    // last: false, and nothing is to be written, once the handler has ended
    // it. traceWriteEnds() follows every traceWriteBegins().
    bool traceWriteBegins() noexcept;
    void traceWriteEnds() noexcept;

  private:
    std::size_t row_;
};

// While one is held, runs go side by side: the interrupt line names the
// ports of those going on. Taken before any of them starts.
class RunsSideBySide {
  public:
    RunsSideBySide() noexcept;
    ~RunsSideBySide();
    RunsSideBySide(const RunsSideBySide&) = delete;
    RunsSideBySide& operator=(const RunsSideBySide&) = delete;
};

// What an interrupt tells of each run it stopped, its port opened or not.
inline constexpr char kStoppedRunText[] =
    "Upgrade stopped by the user. The port is closed; run the upgrade again before using the "
    "instrument.";
inline constexpr char kStoppedBeforePortText[] = "Upgrade stopped by the user.";

// One more report of an interrupt, made after the ports and traces are seen
// to; null for none. `report` must be async-signal-safe.
void reportOnInterrupt(void (*report)() noexcept) noexcept;

// For the handler alone; each is async-signal-safe.

// Makes the report set with reportOnInterrupt, if any.
void makeInterruptReport() noexcept;

// Whether the run in row `row` has opened its port.
bool portOpenedInRow(std::size_t row) noexcept;

// Calls `visit` with the handle of every port open now.
void forEachOpenPort(void (*visit)(std::intptr_t handle) noexcept) noexcept;

// Whether any run has opened its port.
bool anyPortOpened() noexcept;

// Room enough for the interrupt line with every port named.
inline constexpr std::size_t kInterruptLineBytes = 8192;

// The interrupt line of runs side by side, naming the ports whose runs are
// going on; 0 for a run on its own.
std::size_t parallelInterruptLine(char* out, std::size_t size) noexcept;

// Ends every trace being written with one line: how long after its start
// the run was interrupted. One write per trace.
void closeTracesOnInterrupt() noexcept;

}  // namespace otdr
