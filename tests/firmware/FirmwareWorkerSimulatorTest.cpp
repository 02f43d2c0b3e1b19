#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "FirmwareFileFixture.h"
#include "FirmwareWorker.h"
#include "PosixSerialDriver.h"
#include "PtyPair.h"
#include "RecordingHost.h"
#include "SimulatedInstrument.h"
#include "TracingDriver.h"

namespace otdr {
namespace {

using std::chrono::milliseconds;
using testing::RecordingHost;
using testing::sampleBytes;

// Time-outs shrink fivefold so that silence costs 600 ms, not 3 s; still
// four times what a busy machine may take to pass the stream's end on.
constexpr double kTimeScale = 0.2;

const std::string kTransfer = "status 1011 'Transfer File...      File Size: ";
const std::string kFlash = "status 1011 'Program Flash...      File Size: ";

void waitForCompleteStream(const sim::SimulatedInstrument& instrument) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        const auto reports = instrument.reports();
        if (!reports.empty() && reports.back().complete) return;
        std::this_thread::sleep_for(milliseconds(5));
    }
}

class FirmwareWorkerSimulatorTest : public testing::FirmwareFileFixture {
  protected:
    // One firmware run against the simulator with the real POSIX driver.
    void runAgainst(sim::SimulatedInstrument& instrument,
                    testing::AfterDrain afterDrain = testing::AfterDrain::LineStays) {
        ASSERT_FALSE(instrument.devicePath().empty());
        ::setenv("OTDR_UPGRADE_COM1", instrument.devicePath().c_str(), 1);
        host.portPosition = 0;
        PosixSerialDriver posix(kTimeScale);
        testing::TracingDriver traced(posix, host.log, afterDrain);
        FirmwareWorker(host, traced).run();
        EXPECT_EQ(host.linesStartingWith("port open").size(),
                  host.linesStartingWith("port close").size());
        // The port is free again for the next run, unless the line is gone.
        if (!instrument.hungUp()) {
            EXPECT_TRUE(posix.open(instrument.devicePath()));
        }
    }
};

TEST_F(FirmwareWorkerSimulatorTest, SuccessSendsPasswordSizeAndFileAndShowsEveryStep) {
    const auto firmware = sampleBytes(2500);
    useFile(firmware);
    sim::SimulatedInstrument instrument;
    runAgainst(instrument);

    std::vector<std::uint8_t> wire = {'m', 'i', 'v',  'o',  'k',  'a',
                                      'r', 't', 0x00, 0x00, 0x09, 0xC4};
    wire.insert(wire.end(), firmware.begin(), firmware.end());
    EXPECT_EQ(instrument.received(), wire);

    const std::vector<std::string> expected = {
        "bar 1009 pos 0",
        "status 1012 ''",
        "bar 1010 pos 0",
        "port open",
        kTransfer + "2500 bytes'",
        "bar 1009 range 0..2500",
        "bar 1009 pos 0",
        "bar 1009 pos 0",
        "bar 1009 pos 1000",
        "bar 1009 pos 2000",
        // What came while the file went out is not the instrument's report.
        "port purge",
        "port drain",
        "bar 1009 range 0..100",
        "bar 1009 pos 0",
        kFlash + "2500 bytes'",
        "bar 1009 pos 100",
        "port close",
        "status 1011 'Program Flash Ok!      File Size: 2500 bytes'",
    };
    EXPECT_EQ(host.log, expected);
}

TEST_F(FirmwareWorkerSimulatorTest, StreamMovesTheBarEveryThousandBytesOnly) {
    struct Case {
        std::size_t size;
        std::vector<std::string> streamPositions;
        std::string sizeBytes;
    };
    const Case cases[] = {
        {1000, {"bar 1009 pos 0"}, "00 00 03 e8"},
        {1001, {"bar 1009 pos 0", "bar 1009 pos 1000"}, "00 00 03 e9"},
        {300000, {}, "00 04 93 e0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        host.log.clear();
        useFile(sampleBytes(c.size));
        sim::SimulatedInstrument instrument;
        runAgainst(instrument);
        const auto sessions = instrument.sessions();
        ASSERT_EQ(sessions.size(), 1u);
        char announced[16];
        std::snprintf(announced, sizeof announced, "%02x %02x %02x %02x",
                      sessions[0].announcedSize >> 24, (sessions[0].announcedSize >> 16) & 0xFF,
                      (sessions[0].announcedSize >> 8) & 0xFF, sessions[0].announcedSize & 0xFF);
        EXPECT_EQ(announced, c.sizeBytes);
        EXPECT_EQ(sessions[0].stream.size(), c.size);

        // Positions between the range 0..size (and its initial 0) and the
        // switch to the flash range.
        const auto range = std::find(host.log.begin(), host.log.end(),
                                     "bar 1009 range 0.." + std::to_string(c.size));
        const auto flash = std::find(host.log.begin(), host.log.end(), "bar 1009 range 0..100");
        ASSERT_NE(range, host.log.end());
        ASSERT_NE(flash, host.log.end());
        std::vector<std::string> during(range + 2, flash);
        std::erase(during, "port purge");  // before the last byte
        std::erase(during, "port drain");  // after it
        if (c.size != 300000) {
            EXPECT_EQ(during, c.streamPositions);
        } else {
            EXPECT_EQ(during.size(), 300u);
            EXPECT_EQ(during.back(), "bar 1009 pos 299000");
        }
        EXPECT_EQ(host.log.back(), "status 1011 'Program Flash Ok!      File Size: " +
                                       std::to_string(c.size) + " bytes'");
    }
}

TEST_F(FirmwareWorkerSimulatorTest, ProgressValuesAreShownAsTheyArrive) {
    useFile(sampleBytes(10));
    sim::Script script;
    // A pause well inside the shrunken 600 ms time-out, even on a busy machine.
    script.progress = {{10}, {5}, {5}, {99, milliseconds(40)}, {100}};
    sim::SimulatedInstrument instrument(script);
    runAgainst(instrument);
    const auto flash = std::find(host.log.begin(), host.log.end(), kFlash + "10 bytes'");
    ASSERT_NE(flash, host.log.end());
    const std::vector<std::string> after(flash + 1, host.log.end());
    const std::vector<std::string> expected = {
        "bar 1009 pos 10",
        "bar 1009 pos 5",
        "bar 1009 pos 5",
        "bar 1009 pos 99",
        "bar 1009 pos 100",
        "port close",
        "status 1011 'Program Flash Ok!      File Size: 10 bytes'"};
    EXPECT_EQ(after, expected);
}

struct InstrumentFault {
    const char* name;
    sim::Script script;
    // The log from the port's last action on.
    std::vector<std::string> ending;
    bool streamSent;
    // Larger than the pseudo-terminal's buffers where the line must go
    // while the tool is still writing.
    std::size_t fileSize = 2500;
    testing::AfterDrain afterDrain = testing::AfterDrain::LineStays;
};

sim::Script withEcho(sim::EchoFault fault) {
    sim::Script script;
    script.echo = fault;
    return script;
}

sim::Script withProgress(std::vector<sim::ProgressStep> steps) {
    sim::Script script;
    script.progress = std::move(steps);
    return script;
}

sim::Script hangingUpAfter(std::size_t bytes) {
    sim::Script script;
    script.hangUpAfterStreamBytes = bytes;
    return script;
}

TEST_F(FirmwareWorkerSimulatorTest, EveryInstrumentFaultEndsTheRunAsTheTechnicianExpects) {
    const std::vector<std::string> badEcho = {
        "port purge", "port close", "status 1011 ''",
        "message Com Port Read Error: Read File Size From Vantrex!"};
    const std::vector<std::string> silentFlash = {
        "port purge", "port close",
        "message Write Chip Progress: Write Chip Progress Information Read Timeout !"};
    const InstrumentFault faults[] = {
        {"echo FF FF FF FF", withEcho(sim::EchoFault::AllFF), badEcho, false},
        {"wrong echo", withEcho(sim::EchoFault::Wrong), badEcho, false},
        {"three echo bytes", withEcho(sim::EchoFault::Short), badEcho, false},
        {"silent echo", withEcho(sim::EchoFault::Silent), badEcho, false},
        {"no progress", withProgress({}), silentFlash, true},
        {"progress 101", withProgress({{40}, {101}}), silentFlash, true},
        {"gap over the time-out", withProgress({{40}, {100, milliseconds(1500)}}), silentFlash,
         true},
        {"line gone mid-stream",
         hangingUpAfter(1500),
         {"port close", "message Com Write Error: *.Bin File Transmit"},
         false,
         testing::kStreamBeyondPtyBuffers},
        {"line gone before the flash report",
         withProgress({}),
         {"port purge", "port close",
          "message Com Read: Write Chip Progress Information Com Read  Error !"},
         true,
         2500,
         testing::AfterDrain::LineGoes},
    };
    for (const InstrumentFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        host.log.clear();
        useFile(sampleBytes(fault.fileSize));
        sim::SimulatedInstrument instrument(fault.script);
        runAgainst(instrument, fault.afterDrain);

        ASSERT_GE(host.log.size(), fault.ending.size());
        const std::vector<std::string> ending(
            host.log.end() - static_cast<long>(fault.ending.size()), host.log.end());
        EXPECT_EQ(ending, fault.ending);
        EXPECT_EQ(host.linesStartingWith("message").size(), 1u);
        // A line that goes at once after the drain takes with it what the
        // instrument had not yet read from its end; what arrived is not the
        // case's question.
        if (fault.afterDrain == testing::AfterDrain::LineGoes) continue;
        // The worker may give up on the flash report while the instrument
        // still drains the last stream bytes from the line.
        if (fault.streamSent) waitForCompleteStream(instrument);
        const auto sessions = instrument.sessions();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].complete, fault.streamSent);
        if (fault.ending == badEcho) {
            EXPECT_TRUE(sessions[0].stream.empty());
        }
    }
}

}  // namespace
}  // namespace otdr
