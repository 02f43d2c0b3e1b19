#include "PortRuns.h"

#include <map>
#include <memory>
#include <system_error>
#include <thread>

#include "BoardHost.h"
#include "Console.h"
#include "JsonHost.h"
#include "PortHints.h"
#include "PortNames.h"
#include "RunBoard.h"
#include "RunTable.h"

namespace otdr {
namespace {

// One port's run as set up before any port opens: its row of the interrupt
// table, taken before its trace opens, its host on the board, with JSON
// Lines the host that turns its lines into objects, and the diagnosis that
// leads to its hints and trace. Each piece goes before those it refers to.
struct PortRun {
    std::unique_ptr<RunTableRow> row;
    std::unique_ptr<BoardHost> host;
    std::unique_ptr<JsonHost> json;
    std::unique_ptr<DiagnosedRun> diagnosed;

    void release() {
        diagnosed.reset();
        json.reset();
        host.reset();
        row.reset();
    }
};

// A port's hints and trace warning, as lines of its row.
class BoardNotes final : public RunNotes {
  public:
    BoardNotes(RunBoard& board, std::size_t row) : board_(board), row_(row) {}
    void hint(const std::string& text) override { board_.hintLine(row_, text); }
    void line(const std::string& text) override { board_.noteLine(row_, text); }

  private:
    RunBoard& board_;
    std::size_t row_;
};

// Null, once the reason is on standard error, when the port's trace cannot
// be written.
PortRun preparedRun(RunBoard& board, std::size_t row, const std::string& port,
                    TerminalHost::Choices choices, const RunRequest& request, JsonLines* json) {
    PortRun run;
    run.row = std::make_unique<RunTableRow>(row, port);
    choices.portName = port;
    run.host = std::make_unique<BoardHost>(board, row, std::move(choices));
    if (json) run.json = std::make_unique<JsonHost>(*run.host, *json, row, port);
    WorkerHost& shown = run.json ? static_cast<WorkerHost&>(*run.json) : *run.host;
    run.diagnosed = DiagnosedRun::start(request, shown, stderr, *run.row);
    return run;
}

// The port's hints and the end of its trace, then its row of the interrupt
// table is given up: its port is closed by now.
void finishRun(RunBoard& board, std::size_t row, PortRun& run, OpenFailure failure,
               const std::string& port) {
    std::vector<std::string> hints;
    if (auto hint = portHint(failure, port)) hints.push_back(std::move(*hint));
    BoardNotes notes(board, row);
    KeptNotes kept(notes);
    const int exitCode = run.diagnosed->finish(board.succeeded(row) ? 0 : 1, hints, kept);
    if (run.json) run.json->finish(kept.hints(), exitCode);
    run.release();
}

}  // namespace

std::optional<std::string> refusePorts(const std::vector<std::string>& ports) {
    if (ports.size() > kMaxParallelPorts) {
        return "Error: " + std::to_string(ports.size()) + " ports given; at most " +
               std::to_string(kMaxParallelPorts) + " can be upgraded at once.";
    }
    std::map<std::string, std::string> seen;
    for (const std::string& port : ports) {
        const auto [first, isNew] = seen.emplace(deviceKeyForPortName(port), port);
        if (isNew) continue;
        if (first->second == port) return "Error: " + port + " is given twice; give each port once.";
        return "Error: " + first->second + " and " + port +
               " are the same port; give each port once.";
    }
    return std::nullopt;
}

int runOnPorts(const std::vector<std::string>& ports, const TerminalHost::Choices& choices,
               const WorkerRun& run, const std::vector<RunRequest>& requests, JsonLines* json) {
    RunBoard board(ports, stdout, stderr, !json && standardErrorIsConsole(), terminalColumns());
    const RunsSideBySide sideBySide;
    // Every trace is open before any port is, and with JSON Lines every port
    // is in them, so that an interrupt gives each its result.
    std::vector<PortRun> runs;
    for (std::size_t row = 0; row < ports.size(); ++row) {
        runs.push_back(preparedRun(board, row, ports[row], choices, requests[row], json));
        if (runs.back().diagnosed) continue;
        if (json) json->failEveryPort(ports, "Error: Cannot write trace " + requests[row].tracePath, {});
        return 1;
    }
    const auto runOne = [&](std::size_t row) {
        board.started(row);
        PortRun& mine = runs[row];
        const OpenFailure failure = runDecorated(run, *mine.host, {*mine.row, mine.diagnosed.get()});
        finishRun(board, row, mine, failure, ports[row]);
        board.ended(row);
    };
    std::vector<std::thread> threads;
    for (std::size_t row = 0; row < ports.size(); ++row) {
        try {
            threads.emplace_back(runOne, row);
        } catch (const std::system_error&) {
            board.started(row);
            runs[row].diagnosed->host().showMessage("Cannot start a run for this port.", "Error");
            finishRun(board, row, runs[row], OpenFailure::None, ports[row]);
            board.ended(row);
        }
    }
    board.drawUntilAllEnded();
    for (std::thread& thread : threads) thread.join();
    if (json) {
        json->summary();
    } else {
        board.printSummary();
    }
    return board.allSucceeded() ? 0 : 1;
}

}  // namespace otdr
