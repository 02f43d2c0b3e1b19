#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "SerialDriver.h"

// An instrument on the far end of the line for the firmware upgrade: it
// echoes the announced size and then sends the given flash progress, one
// byte per read (a read past the end times out). The test can hold the
// worker at named points and look at the window while the worker waits:
//   "open"     the port is being opened
//   "echo"     the worker reads the size echo
//   "data:N"   data byte N (from 0) is about to be written
//   "flash:K"  the worker reads progress byte K (from 0)
class FakeInstrument {
  public:
    explicit FakeInstrument(std::vector<std::uint8_t> progress) : progress_(std::move(progress)) {}

    // A driver whose every device is this instrument.
    std::shared_ptr<otdr::SerialDriver> driver();

    void holdAt(const std::string& point);
    // On the window's thread: serves its events until the worker is held.
    bool waitUntilHeldAt(const std::string& point);
    void release();
    // Lets the worker run to its end, whatever it was to be held at.
    void stopHolding();

    int opens() const;
    std::vector<std::uint8_t> received() const;

    // Worker side.
    void reach(const std::string& point);
    void onOpen();
    void onWrite(const std::uint8_t* bytes, std::size_t count);
    void onRead(std::uint8_t* buffer, std::size_t count, std::size_t& received);

  private:
    static constexpr std::size_t kHeaderBytes = 12;  // password and size

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::set<std::string> holds_;
    std::string heldAt_;
    std::vector<std::uint8_t> progress_;
    std::size_t progressRead_ = 0;
    std::vector<std::uint8_t> received_;
    int opens_ = 0;
};
