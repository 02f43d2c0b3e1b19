#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SimulatedInstrument.h"

// Runs otdr-upgrade-cli as a child process for the command-line tests.

namespace otdr {

using std::chrono::milliseconds;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string slurp(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// How one run of the program is set up beyond its arguments.
struct Launch {
    // In the child just before the program starts; system calls only.
    void (*prepare)() = nullptr;
    // In the test once the program has started, while it runs.
    std::function<void(pid_t)> whileRunning;
};

inline std::function<void(pid_t)> signalAfter(milliseconds delay, int signal = SIGINT) {
    return [=](pid_t program) {
        std::this_thread::sleep_for(delay);
        ::kill(program, signal);
    };
}

// Tests run in parallel processes; each keeps to files of its own. While
// the program runs, a test may read what it has said so far from these.
inline std::string cliOutputPath(const char* stream) {
    return ::testing::TempDir() + "cli-" + std::to_string(::getpid()) + "-" + stream + ".txt";
}

// Runs the command-line program with standard output and error on files
// (so no progress bar). A program ended by a signal gets the shell's exit
// code, 128 + the signal.
inline Outcome runCli(const std::vector<std::string>& args, const Launch& launch = {}) {
    const std::string outPath = cliOutputPath("out");
    const std::string errPath = cliOutputPath("err");
    // Closes as the program starts, so the test knows when it runs.
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // A test run started in the background would pass on an ignored Ctrl+C.
        ::signal(SIGINT, SIG_DFL);
        if (launch.prepare) launch.prepare();
        std::vector<char*> argv{const_cast<char*>(OTDR_CLI_PATH)};
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(OTDR_CLI_PATH, argv.data());
        ::_exit(127);
    }
    ::close(started[1]);
    char none = 0;
    [[maybe_unused]] const ssize_t eof = ::read(started[0], &none, 1);
    ::close(started[0]);
    if (launch.whileRunning) launch.whileRunning(child);
    int status = 0;
    ::waitpid(child, &status, 0);
    const int exitCode = WIFEXITED(status)     ? WEXITSTATUS(status)
                         : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                               : -1;
    Outcome outcome{exitCode, slurp(outPath), slurp(errPath)};
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return outcome;
}

// As on a full disk: writes stop after 1,000 bytes with an error.
inline void fileSizeLimitOf1000Bytes() {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Ends with SIGKILL a program that has not ended by itself within `limit`,
// so that a hang fails the test (exit code 137) instead of stalling it.
inline std::function<void(pid_t)> killedAfter(std::chrono::seconds limit) {
    return [=](pid_t program) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        siginfo_t info{};
        while (std::chrono::steady_clock::now() < deadline) {
            info.si_pid = 0;
            if (::waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOHANG | WNOWAIT) ==
                    0 &&
                info.si_pid == program) {
                return;
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
        ::kill(program, SIGKILL);
    };
}

// What a tty that another program still holds open keeps after the tool has
// gone: its exclusive flag and its input queue.
struct TtyState {
    int exclusive = -1;
    int pendingInput = -1;
};

inline TtyState ttyState(const std::string& path) {
    TtyState state;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return state;
    ::ioctl(fd, TIOCGEXCL, &state.exclusive);
    ::ioctl(fd, FIONREAD, &state.pendingInput);
    ::close(fd);
    return state;
}

// Waits until `count` bytes that the instrument sent wait unread on the
// tool's side of the line; the kernel hands them over on a thread of its
// own. False after 10 s without.
inline bool awaitPendingInput(const std::string& path, int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ttyState(path).pendingInput < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

// The instrument has begun to receive the data stream of its first run.
inline bool streaming(const sim::SimulatedInstrument& instrument) {
    const auto reports = instrument.reports();
    return !reports.empty() && reports[0].streamBytes > 0;
}

}  // namespace otdr
