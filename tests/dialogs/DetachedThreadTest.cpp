#include "DetachedThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "WaitFor.h"

namespace otdr {
namespace {

using testing::waitFor;

// Threads start while others end, as a window's runs do: each must run its
// body once, and let go of what the body holds once it has run. A runtime
// that reuses an ending thread's record loses a thread now and then here.
TEST(DetachedThread, EveryThreadStartedBesideEndingOnesRunsAndReleasesItsBody) {
    constexpr int kRounds = 300;
    constexpr int kThreadsPerRound = 3;
    std::mutex mutex;
    int ran = 0;
    const auto token = std::make_shared<int>(0);
    for (int round = 0; round < kRounds; ++round) {
        for (int thread = 0; thread < kThreadsPerRound; ++thread) {
            ASSERT_TRUE(startDetachedThread([&mutex, &ran, token] {
                const std::lock_guard lock(mutex);
                ++ran;
            }));
        }
        const int expected = (round + 1) * kThreadsPerRound;
        ASSERT_TRUE(waitFor([&] {
            const std::lock_guard lock(mutex);
            return ran == expected;
        })) << "round " << round << ": " << ran << " of " << expected << " threads ran";
    }
    EXPECT_TRUE(waitFor([&] { return token.use_count() == 1; }))
        << token.use_count() - 1 << " bodies still held";
}

}  // namespace
}  // namespace otdr
