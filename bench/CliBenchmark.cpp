// Runs otdr-upgrade-cli against the simulated instrument and prints what the
// program costs: during paced 64 KiB firmware and language streams, with and
// without --trace, the line's idle time and the share of one core the
// program takes, and for firmware files of a few sizes the program's peak
// resident memory.
//
//   cli_benchmark [MiB ...]      memory runs, 1 16 64 by default

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SimulatedInstrument.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ChildRun {
    int exitCode = -1;
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user + system
    double peakResidentMiB = 0;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

std::string errorsPath() {
    return (std::filesystem::temp_directory_path() /
            ("cli-benchmark-err-" + std::to_string(::getpid()) + ".txt"))
        .string();
}

// The program with its standard output on /dev/null, as a script would run
// it; standard error is kept to explain a failed run.
ChildRun runCli(const std::vector<std::string>& args) {
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(::open(errorsPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(OTDR_CLI_PATH)};
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(OTDR_CLI_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    ChildRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakResidentMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    return run;
}

std::string writeFirmware(std::size_t bytes) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("cli-benchmark-" + std::to_string(::getpid()) + ".bin"))
                                 .string();
    std::vector<char> data(bytes);
    std::uint32_t x = 2463534242u;
    for (char& byte : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<char>(x);
    }
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<long>(data.size()));
    return path;
}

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
// trace: the trace must cost the line nothing.
void pacedStream(bool language, bool traced) {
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
        std::printf("paced 64 KiB %s run, %s, failed (exit code %d): %s\n", what, how, run.exitCode,
                    (std::stringstream() << std::ifstream(errorsPath()).rdbuf()).str().c_str());
        return;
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
}

void peakMemory(double mib) {
    const auto bytes = static_cast<std::size_t>(mib * 1024 * 1024);
    otdr::sim::SimulatedInstrument instrument;
    const ChildRun run = firmwareUpgrade(instrument, bytes);
    const auto reports = instrument.reports();
    const bool whole = run.exitCode == 0 && reports.size() == 1 && reports[0].complete;
    std::printf(
        "unpaced %6.1f MiB firmware upgrade: peak resident %7.1f MiB (file + %.1f MiB), "
        "%.1f s%s\n",
        mib, run.peakResidentMiB, run.peakResidentMiB - mib, run.wallSeconds,
        whole ? "" : "  FAILED");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    for (const bool language : {false, true}) {
        for (const bool traced : {false, true}) pacedStream(language, traced);
    }
    std::vector<double> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atof(argv[i]));
    if (sizes.empty()) sizes = {1, 16, 64};
    for (const double mib : sizes) peakMemory(mib);
    std::filesystem::remove(errorsPath());
    return 0;
}
