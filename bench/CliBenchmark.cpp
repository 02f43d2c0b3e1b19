// Runs otdr-upgrade-cli against the simulated instrument and prints what the
// program costs: during paced 64 KiB firmware and language streams, with and
// without --trace, the line's idle time and the share of one core the
// program takes, and for firmware files of a few sizes the program's peak
// resident memory.
//
//   cli_benchmark [MiB ...]      memory runs, 1 16 64 by default

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CliChild.h"
#include "SimulatedInstrument.h"

namespace {

using namespace otdr::bench;

ChildRun firmwareUpgrade(otdr::sim::SimulatedInstrument& instrument, std::size_t bytes,
                         const std::string& trace = "") {
    const std::string file = writeFirmware(bytes);
    std::vector<std::string> args = {"firmware", "--port", instrument.devicePath(), file};
    if (!trace.empty()) args.insert(args.end(), {"--trace", trace});
    const ChildRun run = runCli(args);
    std::filesystem::remove(file);
    return run;
}

ChildRun languageUpgrade(otdr::sim::SimulatedInstrument& instrument, const std::string& trace) {
    std::vector<std::string> args = {"language", "--port", instrument.devicePath(), "--language",
                                     "zh"};
    if (!trace.empty()) args.insert(args.end(), {"--trace", trace});
    return runCli(args);
}

// A 64 KiB stream on a line paced like a real UART, with and without a
// trace: the trace must cost the line nothing. False when the run failed.
bool pacedStream(bool language, bool traced) {
    constexpr std::size_t kBytes = 65536;
    otdr::sim::Script script;
    script.pacedAtLineRate = true;
    otdr::sim::SimulatedInstrument instrument(script);
    const std::string trace = traced
                                  ? (std::filesystem::temp_directory_path() /
                                     ("cli-benchmark-trace-" + std::to_string(::getpid()) + ".txt"))
                                        .string()
                                  : "";
    const ChildRun run =
        language ? languageUpgrade(instrument, trace) : firmwareUpgrade(instrument, kBytes, trace);
    if (traced) std::filesystem::remove(trace);
    const char* what = language ? "language" : "firmware";
    const char* how = traced ? "with --trace" : "no trace";
    const auto reports = instrument.reports();
    if (run.exitCode != 0 || reports.size() != 1 || !reports[0].complete) {
        std::printf("paced 64 KiB %s upgrade, %s, whole run %8.3f s wall\n", what, how,
                    run.wallSeconds);
        printFailure(run, reports);
        return false;
    }
    const double lineSeconds =
        std::chrono::duration<double>(otdr::sim::SimulatedInstrument::kByteTimeAtLineRate).count() *
        kBytes;
    const double idleSeconds = std::chrono::duration<double>(reports[0].lineIdle).count();
    std::printf("paced 64 KiB %s upgrade, %s, whole run %8.3f s wall\n", what, how,
                run.wallSeconds);
    std::printf("  line time of the stream at 115200 baud     %8.3f s\n", lineSeconds);
    std::printf("  stream, first byte to last on the line     %8.3f s\n",
                std::chrono::duration<double>(reports[0].streamTime).count());
    std::printf("  line idle during the stream                %8.3f ms  (line %.3f %% busy)\n",
                idleSeconds * 1e3, 100.0 * lineSeconds / (lineSeconds + idleSeconds));
    std::printf("  CPU time of otdr-upgrade-cli               %8.3f s    (%.2f %% of one core)\n",
                run.cpuSeconds, 100.0 * run.cpuSeconds / run.wallSeconds);
    std::fflush(stdout);
    return true;
}

bool peakMemory(double mib) {
    const auto bytes = static_cast<std::size_t>(mib * 1024 * 1024);
    otdr::sim::SimulatedInstrument instrument;
    const ChildRun run = firmwareUpgrade(instrument, bytes);
    const auto reports = instrument.reports();
    const bool whole = run.exitCode == 0 && reports.size() == 1 && reports[0].complete;
    std::printf(
        "unpaced %6.1f MiB firmware upgrade: peak resident %7.1f MiB (file + %.1f MiB), "
        "%.1f s\n",
        mib, run.peakResidentMiB, run.peakResidentMiB - mib, run.wallSeconds);
    if (!whole) printFailure(run, reports);
    std::fflush(stdout);
    return whole;
}

}  // namespace

// Exit code 1 when any run failed: a benchmark must not hide a fault.
int main(int argc, char** argv) {
    bool allWhole = true;
    for (const bool language : {false, true}) {
        for (const bool traced : {false, true}) allWhole = pacedStream(language, traced) && allWhole;
    }
    std::vector<double> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atof(argv[i]));
    if (sizes.empty()) sizes = {1, 16, 64};
    for (const double mib : sizes) allWhole = peakMemory(mib) && allWhole;
    return allWhole ? 0 : 1;
}
