#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "FakeDriver.h"
#include "FirmwareWorker.h"
#include "RecordingHost.h"

namespace otdr {
namespace {

using testing::RecordingHost;

// Only a regular file has the size that the handshake announces; anything
// else is refused at once, never waited for and never announced as empty.
TEST(FirmwareFilePosixTest, OnlyRegularFilesAreSent) {
    RecordingHost host;
    const std::string fifo = ::testing::TempDir() + "otdr-fifo-" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/urandom"),
                                    std::string("/proc/self/status")}) {
        SCOPED_TRACE(path);
        host.log.clear();
        host.path = path;
        testing::FakeDriver driver(host.log);
        auto run = std::async(std::launch::async, [&] { FirmwareWorker(host, driver).run(); });
        if (run.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
            ADD_FAILURE() << "still waiting for the file";
            ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));  // a writer frees the open
        }
        run.wait();
        EXPECT_TRUE(driver.openedPaths.empty());
        EXPECT_EQ(host.linesStartingWith("message"),
                  std::vector<std::string>{"message Error: File read error!"});
    }
    std::filesystem::remove(fifo);
}

}  // namespace
}  // namespace otdr
