#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "SimulatedInstrument.h"

// otdr-upgrade-cli run as a child, with what it cost, for the benchmarks.

namespace otdr::bench {

using Clock = std::chrono::steady_clock;

struct ChildRun {
    // 128 + the signal when a signal ended it, as a shell tells it.
    int exitCode = -1;
    // Everything it wrote on standard error: a failed run says why here.
    std::string errorText;
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user + system
    double peakResidentMiB = 0;
};

// The cores the program runs on, when a benchmark keeps it apart from the
// simulated instruments; unset, it runs wherever the benchmark does.
inline std::optional<cpu_set_t> programCores;

inline double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

inline std::string slurpAndRemove(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return text;
}

// The program with its standard output on /dev/null, as a script would run
// it; its standard error is kept.
// Runs may go side by side, each from a thread of its own.
inline ChildRun runCli(const std::vector<std::string>& args) {
    static std::atomic<int> runs{0};
    const std::string errorPath =
        (std::filesystem::temp_directory_path() /
         ("cli-benchmark-err-" + std::to_string(::getpid()) + "-" + std::to_string(runs++) + ".txt"))
            .string();
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        const int error = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(error, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(OTDR_CLI_PATH)};
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (programCores) ::sched_setaffinity(0, sizeof *programCores, &*programCores);
        ::execv(OTDR_CLI_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    ChildRun run;
    run.exitCode = WIFEXITED(status)     ? WEXITSTATUS(status)
                   : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                         : -1;
    run.errorText = slurpAndRemove(errorPath);
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakResidentMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    return run;
}

// Why a run failed, for the benchmark's output: the program's exit code and
// its own words, and what each simulated instrument saw of its run.
inline void printFailure(const ChildRun& run, const std::vector<sim::RunReport>& reports) {
    std::printf("  FAILED: exit code %d\n", run.exitCode);
    std::string text = run.errorText.empty() ? "(nothing on standard error)\n" : run.errorText;
    if (text.back() != '\n') text.push_back('\n');
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        std::printf("    %s\n", text.substr(at, end - at).c_str());
        at = end + 1;
    }
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const sim::RunReport& r = reports[i];
        std::printf("  instrument run %zu: %u bytes announced, %zu received%s%s\n", i + 1,
                    r.announcedSize, r.streamBytes, r.complete ? ", all of them" : "",
                    r.ended ? ", ended" : ", still going");
    }
    std::fflush(stdout);
}

inline std::string writeFirmware(std::size_t bytes) {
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

}  // namespace otdr::bench
