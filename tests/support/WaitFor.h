#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace otdr::testing {

// Polls until done() holds, or until `within` has passed; returns done().
// Threads start and end late on a loaded machine, and later still under
// Wine: the deadlines are ones only a hang would miss.
inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds within = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

}  // namespace otdr::testing
