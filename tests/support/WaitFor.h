#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace otdr::testing {

// Polls until done() holds. Threads start and end late on a loaded machine,
// and later still under Wine: the deadline is one only a hang would miss.
inline bool waitFor(const std::function<bool()>& done) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

}  // namespace otdr::testing
