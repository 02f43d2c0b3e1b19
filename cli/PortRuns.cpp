#include "PortRuns.h"

#include <map>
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

constexpr char kCannotStartRun[] = "Error: Cannot start a run for this port.";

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
               const WorkerRun& run, JsonLines* json) {
    RunBoard board(ports, stdout, stderr, !json && standardErrorIsConsole(), terminalColumns());
    const RunsSideBySide sideBySide;
    const auto runOne = [&](std::size_t row) {
        {
            RunTableRow tableRow(row, ports[row]);
            board.started(row);
            TerminalHost::Choices mine = choices;
            mine.portName = ports[row];
            BoardHost host(board, row, mine);
            std::optional<JsonHost> jsonHost;
            if (json) jsonHost.emplace(host, *json, row, ports[row]);
            WorkerHost& shown = json ? static_cast<WorkerHost&>(*jsonHost) : host;
            std::vector<std::string> hints;
            if (const auto hint = portHint(runDecorated(run, shown, {tableRow}), ports[row])) {
                board.noteLine(row, "Hint: " + *hint);
                hints.push_back(*hint);
            }
            if (jsonHost) jsonHost->finish(hints, jsonHost->succeeded() ? 0 : 1);
        }
        board.ended(row);
    };
    // Every port is in the JSON Lines before any run starts, so that an
    // interrupt gives each its result.
    for (std::size_t row = 0; json && row < ports.size(); ++row) json->begin(row, ports[row]);
    std::vector<std::thread> threads;
    for (std::size_t row = 0; row < ports.size(); ++row) {
        try {
            threads.emplace_back(runOne, row);
        } catch (const std::system_error&) {
            board.started(row);
            board.messageLine(row, kCannotStartRun);
            board.ended(row);
            if (json) json->result(row, ports[row], {false, kCannotStartRun, {}, 1});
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
