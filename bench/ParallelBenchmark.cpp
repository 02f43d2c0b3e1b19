// Runs otdr-upgrade-cli firmware on one port, then on several at once, each
// against a simulated instrument paced at 115,200 baud, and prints what
// running side by side costs: each line's idle time during its stream, the
// whole run against one port's run, the program's CPU time per port and
// its peak resident memory.
//
//   parallel_benchmark [PORTS [MiB]] [--json]    8 ports and 1 MiB by default
//
// With --json the several ports run a second time with --json, for what the
// JSON Lines cost beside the text.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CliChild.h"
#include "SimulatedInstrument.h"

namespace {

using namespace otdr::bench;
using otdr::sim::SimulatedInstrument;

struct Measured {
    ChildRun run;
    std::vector<otdr::sim::RunReport> reports;
    bool complete = true;
};

Measured upgradeOn(std::size_t ports, const std::string& file, bool json = false) {
    otdr::sim::Script script;
    script.pacedAtLineRate = true;
    std::vector<std::unique_ptr<SimulatedInstrument>> instruments;
    std::vector<std::string> args = {"firmware"};
    for (std::size_t i = 0; i < ports; ++i) {
        instruments.push_back(std::make_unique<SimulatedInstrument>(script));
        args.push_back("--port");
        args.push_back(instruments.back()->devicePath());
    }
    args.push_back(file);
    if (json) args.push_back("--json");
    Measured measured;
    measured.run = runCli(args);
    for (const auto& instrument : instruments) {
        const auto reports = instrument->reports();
        measured.complete = measured.complete && reports.size() == 1 && reports[0].complete;
        if (!reports.empty()) measured.reports.push_back(reports[0]);
    }
    measured.complete = measured.complete && measured.run.exitCode == 0;
    return measured;
}

double secondsOf(std::chrono::nanoseconds time) {
    return std::chrono::duration<double>(time).count();
}

void printRun(const char* title, const Measured& m, std::size_t ports) {
    std::printf("%s: %s, whole run %.3f s, CPU %.3f s (%.2f %% of one core per port), "
                "peak resident %.1f MiB\n",
                title, m.complete ? "every port upgraded" : "FAILED", m.run.wallSeconds,
                m.run.cpuSeconds, 100.0 * m.run.cpuSeconds / m.run.wallSeconds / ports,
                m.run.peakResidentMiB);
    double worstIdle = 0;
    for (std::size_t i = 0; i < m.reports.size(); ++i) {
        const double stream = secondsOf(m.reports[i].streamTime);
        const double idle = secondsOf(m.reports[i].lineIdle);
        worstIdle = std::max(worstIdle, stream > 0 ? idle / stream : 1.0);
        std::printf("  line %zu: stream %.3f s, idle %.3f ms (%.4f %%)\n", i + 1, stream,
                    idle * 1e3, stream > 0 ? 100.0 * idle / stream : 100.0);
    }
    std::printf("  worst line idle %.4f %% of its stream\n", 100.0 * worstIdle);
    if (!m.complete) printFailure(m.run, m.reports);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> numbers;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--json") {
            json = true;
        } else {
            numbers.push_back(argv[i]);
        }
    }
    const std::size_t ports = numbers.size() > 0 ? std::strtoul(numbers[0].c_str(), nullptr, 10) : 8;
    const double mib = numbers.size() > 1 ? std::atof(numbers[1].c_str()) : 1.0;
    const std::string file = writeFirmware(static_cast<std::size_t>(mib * 1024 * 1024));

    const Measured one = upgradeOn(1, file);
    printRun("1 port", one, 1);
    std::fflush(stdout);
    const Measured many = upgradeOn(ports, file);
    printRun((std::to_string(ports) + " ports").c_str(), many, ports);
    Measured manyJson;
    if (json) {
        manyJson = upgradeOn(ports, file, true);
        printRun((std::to_string(ports) + " ports, --json").c_str(), manyJson, ports);
    }
    std::filesystem::remove(file);

    const double budget = mib + 4.0 + static_cast<double>(ports);
    std::printf("%zu ports against 1: %.4f x the whole run\n", ports,
                many.run.wallSeconds / one.run.wallSeconds);
    std::printf("peak resident %.1f MiB against file + 4 MiB + 1 MiB per port = %.1f MiB\n",
                many.run.peakResidentMiB, budget);
    return one.complete && many.complete && (!json || manyJson.complete) ? 0 : 1;
}
