#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "FailStep.h"
#include "FuzzInput.h"
#include "SerialDriver.h"

namespace otdr::fuzz {

// The platform step of opening a port that the input makes fail.
using OpenFault = testing::FailStep;

// What the worker got from one read call.
struct ReadRecord {
    std::size_t asked = 0;
    bool ok = true;
    std::vector<std::uint8_t> received;
};

// A port whose instrument plays what the fuzz input says. Each read that
// finds too little queued takes one event from the input: silence, a failed
// read (a hang-up), or a burst of bytes that may be longer or shorter than
// asked for. Time-outs cost no time: a read that runs out of input returns
// what it has at once.
class ScriptedDriver : public SerialDriver {
  public:
    ScriptedDriver(FuzzInput& input, OpenFault fault, std::uint32_t failingWrite)
        : input_(input), fault_(fault), failingWrite_(failingWrite) {}

    std::unique_ptr<SerialDevice> open(const std::string& devicePath) override;

    bool portOpen() const { return liveDevices_ > 0; }
    // Every byte written, and the size of each successful write call.
    const std::vector<std::uint8_t>& written() const { return written_; }
    const std::vector<std::size_t>& writeSizes() const { return writeSizes_; }
    const std::vector<ReadRecord>& reads() const { return reads_; }
    // A write call that came after one had failed.
    bool wroteAfterFailure() const { return wroteAfterFailure_; }

  private:
    class Device;

    FuzzInput& input_;
    OpenFault fault_;
    std::uint32_t failingWrite_;
    std::uint32_t writeCalls_ = 0;
    bool writeFailed_ = false;
    bool wroteAfterFailure_ = false;
    int liveDevices_ = 0;
    std::deque<std::uint8_t> queued_;
    std::vector<std::uint8_t> written_;
    std::vector<std::size_t> writeSizes_;
    std::vector<ReadRecord> reads_;
};

}  // namespace otdr::fuzz
