/*
 * Checks that WorkerThreads allows one run at a time per window. A start made while the window's
 * slot is busy still returns true, but its host gets a busy message instead of running the
 * routine. Hosts log into one SharedLog from worker threads, tagged by name, and a promise holds
 * the first routine until the test releases it.
 */
#include "WorkerThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "FakeDriver.h"
#include "WaitFor.h"

namespace otdr {
namespace {

using testing::waitFor;

// What the hosts of several runs were told, from whichever thread.
struct SharedLog {
    // Guards lines, since hosts call add from worker threads while the test calls copy.
    std::mutex mutex;
    std::vector<std::string> lines;

    void add(const std::string& line) {
        const std::lock_guard lock(mutex);
        lines.push_back(line);
    }
    std::vector<std::string> copy() {
        const std::lock_guard lock(mutex);
        return lines;
    }
};

// Answers every query with a fixed value and ignores progress, so only status lines and messages
// reach the log.
class LoggingHost : public WorkerHost {
  public:
    LoggingHost(SharedLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    int selectedPortPosition() override { return 0; }
    int selectedLanguagePosition() override { return 0; }
    std::string firmwarePath() override { return ""; }
    void setProgressRange32(ProgressBarId, std::uint32_t) override {}
    void setProgressRange100(ProgressBarId) override {}
    void setProgressPosition(ProgressBarId, std::uint32_t) override {}
    void setStatusText(StatusLineId, const std::string& text) override {
        log_.add(name_ + " status " + text);
    }
    void showMessage(const std::string& text, const std::string& caption) override {
        log_.add(name_ + " message " + caption + ": " + text);
    }

  private:
    SharedLog& log_;
    std::string name_;
};

// Each window keeps one upgrade at a time to itself; another window (or the
// command line's runs, which use no slot) is not held up by it.
TEST(WorkerThreads, SecondStartInTheSameWindowIsRefusedWhileTheFirstRuns) {
    std::vector<std::string> driverLog;
    SharedLog log;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // Logs before blocking, so a non-empty log shows the routine has started inside its slot.
    const WorkerRoutine holding = [released](WorkerHost& host, SerialDriver&) {
        host.setStatusText(StatusLineId::Firmware, "running");
        released.wait();
        return 0;
    };
    const WorkerRoutine quick = [](WorkerHost& host, SerialDriver&) {
        host.setStatusText(StatusLineId::Firmware, "ran");
        return 0;
    };
    WorkerThreads window(std::make_shared<testing::FakeDriver>(driverLog));
    WorkerThreads otherWindow(std::make_shared<testing::FakeDriver>(driverLog));

    ASSERT_TRUE(window.start(holding, std::make_unique<LoggingHost>(log, "first")));
    ASSERT_TRUE(waitFor([&] { return window.slot()->busy() && !log.copy().empty(); }));
    ASSERT_TRUE(window.start(quick, std::make_unique<LoggingHost>(log, "second")));
    ASSERT_TRUE(otherWindow.start(quick, std::make_unique<LoggingHost>(log, "other window")));
    // The held routine is the only one still running; the refused start and the other window's
    // quick run have ended.
    ASSERT_TRUE(waitFor([&] { return window.running() == 1 && otherWindow.running() == 0; }))
        << "window " << window.running() << ", other window " << otherWindow.running()
        << ", lines " << ::testing::PrintToString(log.copy());

    std::vector<std::string> lines = log.copy();
    // The other two lines come from separate threads in either order, so only they are sorted.
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "first status running", "other window status ran",
                         std::string("second message ") + RunGuard::kBusyCaption + ": " +
                             RunGuard::kBusyText}));
    EXPECT_FALSE(otherWindow.slot()->busy());

    release.set_value();
    ASSERT_TRUE(waitFor([&] { return window.running() == 0; }));
    EXPECT_FALSE(window.slot()->busy());
    ASSERT_TRUE(window.start(quick, std::make_unique<LoggingHost>(log, "after")));
    ASSERT_TRUE(waitFor([&] { return window.running() == 0; }));
    EXPECT_EQ(log.copy().back(), "after status ran");
    // None of these routines touch the driver, so the fake driver records nothing.
    EXPECT_TRUE(driverLog.empty());
}

}  // namespace
}  // namespace otdr
