/*
 * Runs LanguageWorker end to end through PosixSerialDriver against a SimulatedInstrument, whose
 * device path is passed through the OTDR_UPGRADE_COM2 environment variable with host port position
 * 1. TracingDriver wraps the POSIX driver, logs port actions into the host log, and can drop the
 * line after the drain. Each sim::Script sets what the instrument does: the reported version, size
 * field, reply length, progress reports, or a hang-up. The tests compare the host log and the
 * bytes the instrument received. The worker sends a fixed handshake, reads the reply, assembles
 * the pack for the host's position and the reported version, streams it, drains, then reads flash
 * progress.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "LanguageCatalogue.h"
#include "LanguageWorker.h"
#include "PosixSerialDriver.h"
#include "RecordingHost.h"
#include "SimulatedInstrument.h"
#include "TracingDriver.h"

namespace otdr {
namespace {

using std::chrono::milliseconds;
using testing::RecordingHost;

// Time-outs shrink: the 1,500 ms progress wait becomes 600 ms, still four
// times what a busy machine may take to pass the stream's end on.
constexpr double kTimeScale = 0.4;
// The blank pack is accepted at every version, so port-level tests need no language tables.
constexpr int kBlankPosition = 6;

const std::vector<std::string> kStart = {"bar 1010 pos 0", "bar 1009 pos 0", "status 1011 ''"};
// Bytes the instrument must receive before any pack; when a reply is bad or the language is
// refused, the wire stops after them.
const std::vector<std::uint8_t> kHandshake = {'t', 'a', 'r', 'v', 'e', 'l', 'o', '3', 0, 1, 0, 0};

// A script that differs from the defaults only in the pack version it reports.
sim::Script replying(std::int32_t version) {
    sim::Script script;
    script.packVersion = version;
    return script;
}

// Uses EXPECT because the helper returns a value; on a refusal it still returns the image bytes,
// so the caller's comparison fails visibly.
std::vector<std::uint8_t> assembled(int position, std::uint32_t version) {
    LanguagePackImage image;
    EXPECT_FALSE(assembleLanguagePack(position, version, image).refusal);
    return {image.bytes().begin(), image.bytes().end()};
}

struct ReplyFault {
    const char* name;
    sim::Script script;
    std::string message;
    // LineGoes removes the line after the drain, so the progress read fails rather than timing
    // out.
    testing::AfterDrain afterDrain = testing::AfterDrain::LineStays;
};

class LanguageWorkerTest : public ::testing::Test {
  protected:
    // A failed ASSERT only returns from this helper; setenv overwrites the variable, so each run
    // opens the current instrument's device.
    void runAgainst(sim::SimulatedInstrument& instrument,
                    testing::AfterDrain afterDrain = testing::AfterDrain::LineStays) {
        ASSERT_FALSE(instrument.devicePath().empty());
        ::setenv("OTDR_UPGRADE_COM2", instrument.devicePath().c_str(), 1);
        host.portPosition = 1;
        PosixSerialDriver posix(kTimeScale);
        testing::TracingDriver traced(posix, host.log, afterDrain);
        LanguageWorker(host, traced).run();
        // Every opened port must be closed, on success and on every fault path.
        EXPECT_EQ(host.linesStartingWith("port open").size(),
                  host.linesStartingWith("port close").size());
    }

    // Runs the blank pack against a faulty instrument; the run must end
    // by purging, closing and showing the message.
    void expectPurgedEnding(const ReplyFault& fault) {
        SCOPED_TRACE(fault.name);
        host.log.clear();
        host.languagePosition = kBlankPosition;
        sim::SimulatedInstrument instrument(fault.script);
        runAgainst(instrument, fault.afterDrain);
        EXPECT_EQ(ending(3), (std::vector<std::string>{"port purge", "port close", fault.message}));
        // Kept so callers can check how far the wire got before the fault.
        lastReceived = instrument.received();
    }

    // The log from the port's last action on.
    std::vector<std::string> ending(std::size_t lines) const {
        // A log shorter than the request is returned whole, rather than forming an iterator before
        // begin.
        if (host.log.size() < lines) return host.log;
        return {host.log.end() - static_cast<long>(lines), host.log.end()};
    }

    RecordingHost host;
    std::vector<std::uint8_t> lastReceived;
};

TEST_F(LanguageWorkerTest, SuccessSendsTheAssembledPackAndShowsEveryStep) {
    host.languagePosition = kBlankPosition;
    sim::Script script;
    // Each report becomes its own bar position, repeats included; 100 ends the wait.
    script.progress = {{30}, {30}, {70}, {100}};
    sim::SimulatedInstrument instrument(script);
    runAgainst(instrument);

    std::vector<std::uint8_t> wire = kHandshake;
    const auto image = assembled(kBlankPosition, 102);
    wire.insert(wire.end(), image.begin(), image.end());
    EXPECT_EQ(instrument.received(), wire);

    std::vector<std::string> expected = kStart;
    expected.push_back("port open");
    expected.push_back("bar 1010 range 0..65536");
    expected.push_back("status 1012 'Transfer File...      File Size: 65536 bytes'");
    // 65536 bytes in 1024-byte steps give 64 updates, from 0 to 64512; no 65536 line follows.
    for (int i = 0; i < 64; ++i) expected.push_back("bar 1010 pos " + std::to_string(i * 1024));
    expected.push_back("port purge");
    expected.push_back("port drain");
    // After the drain, the bar is reset and re-ranged to 0..100; the port closes before the
    // success status appears.
    for (const char* line : {"bar 1010 pos 0", "bar 1010 range 0..100",
                             "status 1012 'Program Flash...      File Size: 65536 bytes'",
                             "bar 1010 pos 30", "bar 1010 pos 30", "bar 1010 pos 70",
                             "bar 1010 pos 100", "port close", "status 1012 'Program Flash Ok!'"}) {
        expected.push_back(line);
    }
    EXPECT_EQ(host.log, expected);
}

TEST_F(LanguageWorkerTest, InstrumentReceivesThePackOfTheSelectionAndTheReportedVersion) {
    struct Case {
        int position;
        std::int32_t version;
    };
    for (const Case& c : {Case{0, 100}, Case{1, 102}, Case{kBlankPosition, 101}, Case{7, 101}}) {
        SCOPED_TRACE(std::to_string(c.position) + " v" + std::to_string(c.version));
        host.log.clear();
        host.languagePosition = c.position;
        sim::Script script = replying(c.version);
        // Bytes 4..11 of the reply mean nothing to the tool.
        std::fill(std::begin(script.languageFiller), std::end(script.languageFiller), 0xFF);
        sim::SimulatedInstrument instrument(script);
        runAgainst(instrument);
        EXPECT_EQ(host.log.back(), "status 1012 'Program Flash Ok!'");
        const auto sessions = instrument.sessions();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].stream, assembled(c.position, static_cast<std::uint32_t>(c.version)));
        // The stream must equal the pack assembled locally for the same position and reported
        // version, with its low byte at offset 32.
        EXPECT_EQ(sessions[0].stream[32], c.version & 0xFF);
    }
}

TEST_F(LanguageWorkerTest, BadRepliesEndTheRunAfterPurgingAndKeepTheStatusLine) {
    auto sized = [](std::uint32_t size, std::int32_t version) {
        sim::Script script = replying(version);
        script.languageSizeField = size;
        return script;
    };
    // The reply is cut to the given length; 15 bytes, one short of 16, and silence both time out.
    auto shortened = [](std::size_t bytes) {
        sim::Script script;
        script.languageReplyBytes = bytes;
        return script;
    };
    const std::string timeout =
        "message File Size From Vantrex: Communication Connect Failure or File Size Read Timeout!";
    // The size is judged before the version: an all-ones size with version 7 still gets the size
    // error. 0x0000FFFF, i.e. 65535, gets a different size message, and four FF version bytes are
    // shown as the signed value -1.
    const ReplyFault faults[] = {
        {"15 bytes", shortened(15), timeout},
        {"silence", shortened(0), timeout},
        {"size FF FF FF FF", sized(0xFFFFFFFF, 102),
         "message File Size: File Size Too Large To The Instrument!"},
        {"size FF FF FF FF, bad version", sized(0xFFFFFFFF, 7),
         "message File Size: File Size Too Large To The Instrument!"},
        {"size 00 00 FF FF", sized(0x0000FFFF, 102),
         "message File Size Error: File Size Read From Vantrex Error !"},
        {"version 99", replying(99), "message Language Version: Unsurported Language Version=99"},
        {"version 103", replying(103),
         "message Language Version: Unsurported Language Version=103"},
        {"version FF FF FF FF", replying(-1),
         "message Language Version: Unsurported Language Version=-1"},
    };
    for (const ReplyFault& fault : faults) {
        expectPurgedEnding(fault);
        // No transfer status appears, and the instrument received only the handshake.
        EXPECT_TRUE(host.linesStartingWith("status 1012").empty());
        EXPECT_EQ(lastReceived, kHandshake);
    }
}

TEST_F(LanguageWorkerTest, RefusedLanguageClosesWithoutPurgeAndSendsNothingMore) {
    struct Case {
        int position;
        std::int32_t version;
        std::string message;
    };
    const Case cases[] = {
        {7, 100, "message Language Version: Korea Start From V101, Not V100 !"},
        {1, 100, "message Language Version: Spanish Start From V101, Not V100 !"},
        {-1, 102,
         "message Language Version: No language selected! Choose a language pair in the language "
         "list."},
    };
    // Refusals come after the reply is read: the port closes without a purge and nothing follows
    // the handshake.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        host.log.clear();
        host.languagePosition = c.position;
        sim::SimulatedInstrument instrument(replying(c.version));
        runAgainst(instrument);
        std::vector<std::string> expected = kStart;
        expected.insert(expected.end(), {"port open", "port close", c.message});
        EXPECT_EQ(host.log, expected);
        EXPECT_EQ(instrument.received(), kHandshake);
    }
}

TEST_F(LanguageWorkerTest, FlashPhaseFaults) {
    auto progress = [](std::vector<sim::ProgressStep> steps) {
        sim::Script script;
        script.progress = std::move(steps);
        return script;
    };
    const std::string timeout =
        "message Write Chip Progress: Write Chip Progress Information Read Timeout !";
    // Progress values above 100, such as 101 or 255, are error codes even after a valid 10. A 1500
    // ms gap exceeds the wait, which is scaled to 600 ms.
    const ReplyFault faults[] = {
        {"255", progress({{10}, {255}}),
         "message Write Chip: Write Chip Progress Error Code = 255"},
        {"101", progress({{101}}), "message Write Chip: Write Chip Progress Error Code = 101"},
        {"silence", progress({}), timeout},
        {"gap over the time-out", progress({{10}, {100, milliseconds(1500)}}), timeout},
        {"line gone", progress({}),
         "message Com Read: Write Chip Progress Information Com Read  Error !",
         testing::AfterDrain::LineGoes},
    };
    for (const ReplyFault& fault : faults) {
        expectPurgedEnding(fault);
        // The flash status was already shown, so each of these faults strikes during the progress
        // wait.
        EXPECT_EQ(host.linesStartingWith("status 1012").back(),
                  "status 1012 'Program Flash...      File Size: 65536 bytes'");
    }
}

TEST_F(LanguageWorkerTest, LineGoneMidStreamIsAWriteError) {
    host.languagePosition = kBlankPosition;
    sim::Script script;
    // The instrument hangs up after 1000 stream bytes; the worker closes without a purge, and the
    // status stays on the transfer line.
    script.hangUpAfterStreamBytes = 1000;
    sim::SimulatedInstrument instrument(script);
    runAgainst(instrument);
    EXPECT_EQ(ending(2), (std::vector<std::string>{
                             "port close", "message Com Write Error: *.Bin File Transmit"}));
    EXPECT_EQ(host.linesStartingWith("status 1012").back(),
              "status 1012 'Transfer File...      File Size: 65536 bytes'");
}

}  // namespace
}  // namespace otdr
