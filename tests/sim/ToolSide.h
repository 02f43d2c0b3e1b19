#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "SimulatedInstrument.h"

namespace otdr::testing {

// The tool's end of the simulator's line, driven by hand: raw bytes in
// and out, with no protocol of its own.
class ToolSide {
  public:
    explicit ToolSide(const std::string& device) {
        fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        if (fd_ >= 0 && ::tcgetattr(fd_, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(fd_, TCSANOW, &raw);
        }
    }
    ~ToolSide() {
        if (fd_ >= 0) ::close(fd_);
    }
    ToolSide(const ToolSide&) = delete;
    ToolSide& operator=(const ToolSide&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    void send(const std::vector<std::uint8_t>& bytes) const {
        sendText({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
    void sendText(std::string_view text) const {
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::write(fd_, text.data() + sent, text.size() - sent);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }
    // Password and big-endian size, as a tool opens a run.
    void openRun(std::string_view password, std::uint32_t size) const {
        std::string header(password);
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<char>(size >> shift));
        sendText(header);
    }

    // What arrives within `limit`, up to `count` bytes.
    std::vector<std::uint8_t> receive(std::size_t count, std::chrono::milliseconds limit) const {
        std::vector<std::uint8_t> bytes;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (bytes.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd pfd{fd_, POLLIN, 0};
            if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
            std::uint8_t byte = 0;
            if (::read(fd_, &byte, 1) == 1) bytes.push_back(byte);
        }
        return bytes;
    }

  private:
    int fd_ = -1;
};

// Waits until the instrument has taken `bytes` in all and seen the line
// quiet since. A pause begun only then is one the instrument can tell,
// however late its thread gets to look; false after 10 s without.
inline bool instrumentSawQuiet(const sim::SimulatedInstrument& instrument, std::size_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!instrument.quietAfter(bytes)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::vector<std::uint8_t> bigEndianBytes(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

}  // namespace otdr::testing
