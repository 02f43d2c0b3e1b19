// The otdr-sim program itself: what it refuses and what it reports.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ToolSide.h"

namespace otdr {
namespace {

using std::chrono::milliseconds;

// What a busy machine may take for an event that is due: generous, as it
// costs nothing when the event comes.
constexpr milliseconds kEventLimit{10000};

// otdr-sim with its standard output and error on pipes.
class SimProgram {
  public:
    explicit SimProgram(const std::vector<std::string>& args) {
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>(OTDR_SIM_PATH)};
            for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(OTDR_SIM_PATH, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~SimProgram() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (err_ >= 0) ::close(err_);
    }
    SimProgram(const SimProgram&) = delete;
    SimProgram& operator=(const SimProgram&) = delete;

    // One line of standard output or error, empty if none came in time.
    std::string outLine(milliseconds limit) { return lineFrom(out_, limit); }
    std::string errLine(milliseconds limit) { return lineFrom(err_, limit); }

    // The exit code, or -1 if the program was still running after `limit`.
    int exitCode(milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(milliseconds(10));
        }
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    static std::string lineFrom(int fd, milliseconds limit) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        char c = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{fd, POLLIN, 0};
            if (::poll(&pfd, 1, 20) <= 0) continue;
            if (::read(fd, &c, 1) != 1 || c == '\n') break;
            line.push_back(c);
        }
        return line;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool exited_ = false;
};

TEST(SimProgram, RefusesProgressValuesThatAreNotBytes) {
    for (const char* list : {"256", "0,50,-1", "100@-5"}) {
        SCOPED_TRACE(list);
        SimProgram sim({"--progress", list});
        EXPECT_EQ(sim.exitCode(kEventLimit), 2);
        EXPECT_NE(sim.errLine(kEventLimit).find("bad --progress list"), std::string::npos);
    }
}

TEST(SimProgram, ReportsEachRunWithItsLineIdleTime) {
    SimProgram sim({"--paced", "--progress", "100"});
    const std::string device = sim.outLine(kEventLimit);
    ASSERT_FALSE(device.empty());
    testing::ToolSide tool(device);
    tool.openRun("mivokart", 100);
    ASSERT_EQ(tool.receive(4, kEventLimit).size(), 4u);
    tool.send(std::vector<std::uint8_t>(100, 0x33));
    ASSERT_EQ(tool.receive(1, kEventLimit).size(), 1u);

    const std::string report = sim.errLine(kEventLimit);
    EXPECT_EQ(report.rfind("otdr-sim: firmware run, 100 bytes announced, 100 received, flash "
                           "reported, line idle ",
                           0),
              0u)
        << report;
    EXPECT_EQ(report.substr(report.size() - 3), " ms");
}

// What arrives on `fd` within `limit`, up to `count` bytes.
std::vector<std::uint8_t> receiveFrom(int fd, std::size_t count, milliseconds limit) {
    std::vector<std::uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 20) <= 0) continue;
        std::uint8_t byte = 0;
        if (::read(fd, &byte, 1) == 1) bytes.push_back(byte);
    }
    return bytes;
}

// A gadget's serial port stands for the instrument's end of a real line;
// here the far end of a pseudo-terminal plays that part.
TEST(SimProgram, ServesAnExistingTtyInsteadOfItsOwn) {
    const int line = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(line, 0);
    ASSERT_EQ(::grantpt(line), 0);
    ASSERT_EQ(::unlockpt(line), 0);
    const std::string instrumentEnd = ::ptsname(line);

    SimProgram sim({"--tty", instrumentEnd, "--progress", "100"});
    EXPECT_EQ(sim.outLine(kEventLimit), instrumentEnd);
    const std::string run = std::string("mivokart") + '\0' + '\0' + '\0' + '\3' + "abc";
    ASSERT_EQ(::write(line, run.data(), run.size()), static_cast<ssize_t>(run.size()));
    EXPECT_EQ(receiveFrom(line, 5, kEventLimit),
              (std::vector<std::uint8_t>{0, 0, 0, 3, 100}));
    ::close(line);

    SimProgram missing({"--tty", "/nonexistent/ttyGS9"});
    EXPECT_EQ(missing.exitCode(kEventLimit), 1);
    EXPECT_NE(missing.errLine(kEventLimit).find("cannot serve /nonexistent/ttyGS9"),
              std::string::npos);
}

}  // namespace
}  // namespace otdr
