#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "Interrupt.h"
#include "PosixSerialDriver.h"
#include "PtyPair.h"
#include "RunTable.h"
#include "TraceFile.h"

namespace otdr {
namespace {

using testing::PtyPair;

constexpr int kDeadlineMs = 20000;
constexpr char kReady = 'r';

// One run's pieces as the program puts them together: its row, a port
// opened through a driver that reports to the row and set raw as a run sets
// it, and a trace in the row.
struct RunInChild {
    RunInChild(std::size_t index, const std::string& port, const std::string& tracePath)
        : row(index, port), driver(1.0, {}, &row), device(driver.open(port)) {
        if (!device || !device->setLineSettings({115200, 8, Parity::None, StopBits::One, false})) {
            return;
        }
        std::string reason;
        trace = TraceFile::create(tracePath, reason, row);
        if (trace) trace->line("run begun");
    }
    RunTableRow row;
    PosixSerialDriver driver;
    std::unique_ptr<SerialDevice> device;
    std::unique_ptr<TraceFile> trace;
};

// Never returns: the runs stand open until the interrupt ends the process.
[[noreturn]] void holdRunsOpen(const std::vector<std::string>& ports,
                               const std::vector<std::string>& traces, int ready, int stderrPipe) {
    ::dup2(stderrPipe, STDERR_FILENO);
    endRunsOnInterrupt();
    std::optional<RunsSideBySide> sideBySide;
    if (ports.size() > 1) sideBySide.emplace();
    std::vector<std::unique_ptr<RunInChild>> runs;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        runs.push_back(std::make_unique<RunInChild>(i, ports[i], traces[i]));
        if (!runs.back()->device || !runs.back()->trace) ::_exit(3);
    }
    if (::write(ready, &kReady, 1) != 1) ::_exit(3);
    for (;;) ::pause();
}

bool waitReadable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, kDeadlineMs) == 1;
}

std::size_t pendingInput(int fd) {
    int pending = 0;
    return ::ioctl(fd, FIONREAD, &pending) == 0 ? static_cast<std::size_t>(pending) : 0;
}

// The bytes written on the instrument's side have reached the port's queue.
bool inputArrives(int fd) {
    for (int waited = 0; waited < kDeadlineMs; waited += 10) {
        if (pendingInput(fd) > 0) return true;
        ::poll(nullptr, 0, 10);
    }
    return false;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[512];
    ssize_t got = 0;
    while (waitReadable(fd) && (got = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

std::string lastLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::string last;
    while (std::getline(in, line)) last = line;
    return last;
}

struct Case {
    std::size_t ports;
    std::string line;  // with %s for the port names, if they are named
};

// The interrupt arrives while every run holds its port open with input
// pending and writes its trace: the one handler empties every port's
// input, ends every trace with its line and names the runs it stopped.
TEST(RunTable, InterruptMidRunDiscardsInputEndsTracesAndTellsWhichRunsStopped) {
    const std::vector<Case> cases = {
        {1,
         "\nInterrupted: Upgrade stopped by the user. The port is closed; run the upgrade again "
         "before using the instrument.\n"},
        {3,
         "\nInterrupted: Upgrade stopped by the user on %s. The ports are closed; run the "
         "upgrade again on them before using the instruments.\n"},
    };
    const std::regex closing(
        R"( *\d+\.\d{3} interrupted by the user: the run ends here, the port is closed with its )"
        R"(input discarded, exit code 1)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ports);
        std::vector<std::unique_ptr<PtyPair>> ptys;
        std::vector<std::string> ports;
        std::vector<std::string> traces;
        std::vector<int> watchers;
        std::string names;
        for (std::size_t i = 0; i < c.ports; ++i) {
            ptys.push_back(std::make_unique<PtyPair>());
            ports.push_back(ptys.back()->path);
            names += (i > 0 ? ", " : "") + ports.back();
            traces.push_back(
                (std::filesystem::temp_directory_path() /
                 ("run-table-" + std::to_string(::getpid()) + "-" + std::to_string(i) + ".trace"))
                    .string());
            watchers.push_back(::open(ports.back().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
            ASSERT_GE(watchers.back(), 0);
        }
        int ready[2];
        int err[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(err), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) holdRunsOpen(ports, traces, ready[1], err[1]);
        // A failed check before the interrupt leaves no child behind.
        const std::unique_ptr<const pid_t, void (*)(const pid_t*)> reaper(
            &child, [](const pid_t* pid) {
                if (::kill(*pid, SIGKILL) == 0) ::waitpid(*pid, nullptr, 0);
            });
        ::close(ready[1]);
        ::close(err[1]);

        char got = 0;
        ASSERT_TRUE(waitReadable(ready[0]) && ::read(ready[0], &got, 1) == 1) << "runs not ready";
        for (std::size_t i = 0; i < c.ports; ++i) {
            ASSERT_EQ(::write(ptys[i]->master, "late", 4), 4);
            ASSERT_TRUE(inputArrives(watchers[i]));
        }
        ASSERT_EQ(::kill(child, SIGINT), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::string line = c.line;
        if (const auto at = line.find("%s"); at != std::string::npos) line.replace(at, 2, names);
        EXPECT_EQ(readAll(err[0]), line);
        for (std::size_t i = 0; i < c.ports; ++i) {
            EXPECT_EQ(pendingInput(watchers[i]), 0u) << ports[i];
            EXPECT_TRUE(std::regex_match(lastLine(traces[i]), closing)) << lastLine(traces[i]);
            ::close(watchers[i]);
            std::filesystem::remove(traces[i]);
        }
        ::close(ready[0]);
        ::close(err[0]);
    }
}

// Runs on other threads go on writing until the handler's exit: a line
// after the handler's would make the trace look as if the run went on.
TEST(RunTable, TraceEndedByTheInterruptTakesNoMoreLines) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("run-table-" + std::to_string(::getpid()) + "-late.trace"))
                                 .string();
    {
        RunTableRow row(7, "COM8");
        std::string reason;
        const std::unique_ptr<TraceFile> trace = TraceFile::create(path, reason, row);
        ASSERT_TRUE(trace) << reason;
        trace->line("before");
        closeTracesOnInterrupt();
        trace->line("after");
        EXPECT_EQ(trace->close(), "");
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with(" before")) << lines[0];
    EXPECT_NE(lines[1].find(" interrupted by the user: "), std::string::npos) << lines[1];
    std::filesystem::remove(path);
}

// A pseudo-terminal keeps what it has taken whatever the flush, so the
// discard of the output shows only as the flush its packet mode reports.
TEST(PosixSerialDriver, StopDiscardsWhatWaitsToBeSentAndWhatCameIn) {
    PtyPair pty;
    RunTableRow row(0, pty.path);
    PosixSerialDriver driver(1.0, {}, &row);
    auto device = driver.open(pty.path);
    ASSERT_TRUE(device && device->setLineSettings({115200, 8, Parity::None, StopBits::One, false}));
    int packetMode = 1;
    ASSERT_EQ(::ioctl(pty.master, TIOCPKT, &packetMode), 0);
    const std::vector<std::uint8_t> stream(3000, 0x42);
    ASSERT_TRUE(device->write(stream.data(), stream.size()));
    const std::uint8_t answer[] = {1, 2, 3};
    ASSERT_EQ(::write(pty.master, answer, sizeof answer), 3);
    ASSERT_TRUE(pty.awaitPendingInput(3));

    discardQueuesOfOpenPorts();

    EXPECT_EQ(device->pendingInput(), 0u);
    std::uint8_t status = 0;
    ASSERT_EQ(::read(pty.master, &status, 1), 1);
    EXPECT_TRUE(status & TIOCPKT_FLUSHWRITE) << "packet status " << int{status};
    EXPECT_TRUE(status & TIOCPKT_FLUSHREAD) << "packet status " << int{status};
}

}  // namespace
}  // namespace otdr
