/*
 * Echoes every byte the tool writes to a pseudo-terminal back to it from a background thread,
 * altered or dropped as the faults ask. The constructor starts the thread only once a device path
 * exists. The destructor sets stopping_, joins the thread and only then closes both descriptors.
 * serve() polls in 20 ms slices so it sees stopping_ that often, and hands bytes one at a time to
 * echo(), whose false ends the thread.
 */
#include "LoopbackCable.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "PseudoTerminal.h"

namespace otdr::sim {
namespace {

constexpr std::uint8_t kXon = 0x11;
constexpr std::uint8_t kXoff = 0x13;
constexpr int kPollSliceMs = 20;

}  // namespace

LoopbackCable::LoopbackCable(LoopbackFaults faults) : faults_(faults) {
    const PseudoTerminal line = openPseudoTerminal();
    master_ = line.master;
    slave_ = line.slave;
    if (line.devicePath.empty()) return;
    devicePath_ = line.devicePath;
    thread_ = std::thread([this] { serve(); });
}

LoopbackCable::~LoopbackCable() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

void LoopbackCable::serve() {
    while (!stopping_) {
        pollfd pfd{master_, POLLIN, 0};
        if (::poll(&pfd, 1, kPollSliceMs) <= 0) continue;
        std::uint8_t bytes[256];
        const ssize_t n = ::read(master_, bytes, sizeof bytes);
        if (n <= 0) {
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // Nobody holds the tool's end open right now; wait for the next.
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollSliceMs));
            continue;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (!echo(bytes[i])) return;
        }
    }
}

bool LoopbackCable::echo(std::uint8_t byte) {
    // Counted before any fault applies, so bytes that are dropped or never echoed still count
    // toward received() and flipBitAt.
    const std::size_t offset = received_++;
    if (faults_.echoNothing) return true;
    if (faults_.swallowXonXoff && (byte == kXon || byte == kXoff)) return true;
    if (faults_.flipBitAt == offset) byte ^= 0x01;
    if (faults_.delayPerByte.count() > 0) std::this_thread::sleep_for(faults_.delayPerByte);
    while (::write(master_, &byte, 1) != 1) {
        if (errno != EINTR && errno != EAGAIN) return false;
        if (stopping_) return false;
    }
    return true;
}

}  // namespace otdr::sim
