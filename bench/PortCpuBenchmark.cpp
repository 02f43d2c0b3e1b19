// Runs otdr-upgrade-cli firmware unpaced on one simulated instrument, then
// on PORTS at once, then as PORTS programs of one port each at the same
// time, ROUNDS times in turn, and prints the program's CPU time per port of
// each: a port must cost no more CPU beside others than alone. Unpaced, the
// stream's one-byte writes are nearly all the program does, so any cost of
// running side by side shows against them: the program's own (the board,
// hand-offs between threads) in the several-port run alone, the machine's
// (the kernel's pseudo-terminals and the simulators sharing its cores) in
// both of the side-by-side runs.
//
// In the field each instrument is hardware of its own; here the simulators
// are threads of the benchmark, and on a 2-core machine they would take the
// program's cores and charge it the task switches. So the simulators keep
// to the last core and the program to the others, unless --shared-cores.
//
//   port_cpu_benchmark [--shared-cores] [PORTS [MiB [ROUNDS]]]   4 ports, 4 MiB, 3 rounds

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CliChild.h"
#include "SimulatedInstrument.h"

namespace {

using namespace otdr::bench;
using otdr::sim::SimulatedInstrument;

// The program's CPU seconds per port: `programs` programs at once, each on
// `ports` ports; negative when a run failed.
double cpuPerPort(std::size_t programs, std::size_t ports, const std::string& file) {
    std::vector<std::unique_ptr<SimulatedInstrument>> instruments;
    std::vector<std::vector<std::string>> args(programs, {"firmware"});
    for (std::vector<std::string>& one : args) {
        for (std::size_t i = 0; i < ports; ++i) {
            instruments.push_back(std::make_unique<SimulatedInstrument>());
            one.insert(one.end(), {"--port", instruments.back()->devicePath()});
        }
        one.push_back(file);
    }
    std::vector<ChildRun> runs(programs);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < programs; ++i) {
        threads.emplace_back([&, i] { runs[i] = runCli(args[i]); });
    }
    for (std::thread& thread : threads) thread.join();
    double cpu = 0;
    double wall = 0;
    bool complete = true;
    for (const ChildRun& run : runs) {
        cpu += run.cpuSeconds;
        wall = std::max(wall, run.wallSeconds);
        complete = complete && run.exitCode == 0;
    }
    std::vector<otdr::sim::RunReport> reports;
    for (const auto& instrument : instruments) {
        const auto mine = instrument->reports();
        complete = complete && mine.size() == 1 && mine[0].complete;
        if (!mine.empty()) reports.push_back(mine[0]);
    }
    const double perPort = cpu / static_cast<double>(programs * ports);
    std::printf("  %zu program%s of %zu port%s: whole run %.3f s, CPU %.3f s, %.3f s per port\n",
                programs, programs == 1 ? "" : "s", ports, ports == 1 ? "" : "s", wall, cpu,
                perPort);
    if (!complete) {
        for (const ChildRun& run : runs) {
            if (run.exitCode != 0) printFailure(run, reports);
        }
    }
    std::fflush(stdout);
    return complete ? perPort : -1.0;
}

// The simulators (this process's threads) on the last core, the program on
// the others; false when there is only one core.
bool keepSimulatorsOffTheProgramsCores() {
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (cores < 2) return false;
    cpu_set_t simulators;
    CPU_ZERO(&simulators);
    CPU_SET(static_cast<int>(cores - 1), &simulators);
    cpu_set_t program;
    CPU_ZERO(&program);
    for (long core = 0; core + 1 < cores; ++core) CPU_SET(static_cast<int>(core), &program);
    if (::sched_setaffinity(0, sizeof simulators, &simulators) != 0) return false;
    programCores = program;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool sharedCores = argc > 1 && std::string(argv[1]) == "--shared-cores";
    if (sharedCores) {
        --argc;
        ++argv;
    }
    const bool apart = !sharedCores && keepSimulatorsOffTheProgramsCores();
    std::printf("simulators %s\n", apart ? "on the last core, the program on the others"
                                         : "and the program share every core");
    const std::size_t ports = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4;
    const double mib = argc > 2 ? std::atof(argv[2]) : 4.0;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    const std::string file = writeFirmware(static_cast<std::size_t>(mib * 1024 * 1024));
    double alone = 0;
    double together = 0;
    double separately = 0;
    bool allWhole = true;
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d, %.1f MiB unpaced:\n", round, mib);
        const double one = cpuPerPort(1, 1, file);
        const double many = cpuPerPort(1, ports, file);
        const double separate = cpuPerPort(ports, 1, file);
        allWhole = allWhole && one > 0 && many > 0 && separate > 0;
        std::printf("  %zu ports cost %.2f x the CPU of one in one program, %.2f x in %zu\n",
                    ports, many * ports / one, separate * ports / one, ports);
        alone += one;
        together += many;
        separately += separate;
    }
    std::filesystem::remove(file);
    std::printf("all rounds: %zu ports cost %.2f x the CPU of one in one program, %.2f x in %zu "
                "(CPU per port %.3f s alone, %.3f s and %.3f s side by side)\n",
                ports, together * ports / alone, separately * ports / alone, ports, alone / rounds,
                together / rounds, separately / rounds);
    return allWhole ? 0 : 1;
}
