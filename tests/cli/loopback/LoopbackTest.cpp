/*
 * Runs the loopback command against a simulated cable whose faults are set per case, and checks
 * what it prints and its exit code. runCli starts the command on the cable's device and returns
 * the exit code and both output streams. The cable counts the bytes it received, so a test can
 * also check how much went out. The last test calls compareLoopback directly on byte vectors.
 */
#include <gtest/gtest.h>

#include <regex>

#include "CliRunner.h"
#include "Loopback.h"
#include "LoopbackCable.h"

namespace otdr {
namespace {

// One row of the table: the cable's faults, the expected exit code, and texts that must each
// appear in standard output.
struct LoopbackCase {
    const char* name;
    sim::LoopbackFaults faults;
    int exitCode;
    std::vector<std::string> mentions;
};

TEST(Loopback, ReportsWhatCameBackFromTheCable) {
    sim::LoopbackFaults swallowing;
    swallowing.swallowXonXoff = true;
    sim::LoopbackFaults flipping;
    flipping.flipBitAt = 300;
    sim::LoopbackFaults slow;
    slow.delayPerByte = std::chrono::microseconds(20);
    // With --bytes 1000 the run sends 1256 bytes, that is 256 + 1000. The 256 are the byte values
    // in order, which is why --bytes 0 puts 0x41 at offset 65 in the next test. When 0x11 and 0x13
    // are swallowed, the 0x11 sent at offset 17 never returns and 0x12 slides into its place.
    const LoopbackCase cases[] = {
        {"clean", {}, 0, {"Sent 1256 bytes, received 1256.", "Every byte came back in order."}},
        {"slow", slow, 0, {"Every byte came back in order."}},
        {"XON/XOFF swallowed",
         swallowing,
         1,
         {"First wrong byte: offset 17, expected 0x11, got 0x12.",
          "all of them 0x11 or 0x13: software flow control (XON/XOFF) is on somewhere: the "
          "firmware stream would lose these bytes"}},
        {"bit flipped",
         flipping,
         1,
         {"Sent 1256 bytes, received 1256.", "First wrong byte: offset 300"}},
    };
    for (const LoopbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::LoopbackCable cable(c.faults);
        const Outcome outcome =
            runCli({"loopback", "--port", cable.devicePath(), "--bytes", "1000"});
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        for (const auto& mention : c.mentions) {
            EXPECT_NE(outcome.out.find(mention), std::string::npos) << outcome.out;
        }
        EXPECT_NE(outcome.out.find("of the 11,520 bytes/s of the line"), std::string::npos);
        EXPECT_TRUE(std::regex_search(
            outcome.out, std::regex(R"(Round trip of one byte: min \d+\.\d{3} ms, median )"
                                    R"(\d+\.\d{3} ms, max \d+\.\d{3} ms \(32 of 32 bytes\))")))
            << outcome.out;
        // Besides the 1256 compared bytes, the cable also got the 32 single bytes timed for the
        // round-trip line.
        EXPECT_EQ(cable.received(), 1256u + 32u);
    }
}

TEST(Loopback, FlippedBitIsShownWithBothValues) {
    sim::LoopbackFaults flipping;
    flipping.flipBitAt = 65;  // the value 0x41 among the 256
    sim::LoopbackCable cable(flipping);
    const Outcome outcome = runCli({"loopback", "--port", cable.devicePath(), "--bytes", "0"});
    EXPECT_EQ(outcome.exitCode, 1);
    // Flipping the lowest bit turns 0x41 into 0x40. The length is unchanged, so no Missing line is
    // printed.
    EXPECT_NE(outcome.out.find("First wrong byte: offset 65, expected 0x41, got 0x40.\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.out.find("Missing"), std::string::npos);
}

TEST(Loopback, NothingConnectedSaysSoInOneLine) {
    sim::LoopbackFaults deaf;
    deaf.echoNothing = true;
    sim::LoopbackCable cable(deaf);
    const Outcome outcome = runCli({"loopback", "--port", cable.devicePath()});
    EXPECT_EQ(outcome.exitCode, 1);
    // With no echo at all, the whole report is this one line on standard output, and standard
    // error stays empty.
    EXPECT_EQ(outcome.out, "Nothing came back within 3000 ms: nothing joins TX to RX on " +
                               cable.devicePath() +
                               ". Join them (a paper clip on pins 2 and 3 of the DB9) and run "
                               "loopback again.\n");
    EXPECT_EQ(outcome.err, "");
}

TEST(Loopback, UsageAndPortErrors) {
    // Usage errors exit with 2: no --port, or a --bytes that is not a number, is negative or is
    // too large. A port that cannot be opened is a failed run, exit 1, with an Error line and a
    // Hint line on standard error.
    EXPECT_EQ(runCli({"loopback"}).exitCode, 2);
    for (const char* bytes : {"many", "-1", "10000001"}) {
        EXPECT_EQ(runCli({"loopback", "--port", "/dev/null", "--bytes", bytes}).exitCode, 2);
    }
    const Outcome missing = runCli({"loopback", "--port", "/nonexistent/tty"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err,
              "Error: Cannot open /nonexistent/tty\n"
              "Hint: /nonexistent/tty does not exist; 'otdr-upgrade-cli ports' lists the serial "
              "devices present.\n");
}

TEST(Loopback, ComparisonNamesFlowControlOnlyWhenNothingElseWentWrong) {
    // allBack is set only for an exact copy, and missing counts the bytes absent from received.
    // onlyXonXoffLost holds only when every lost byte is 0x11 or 0x13 and nothing else differs.
    // For example {0x10,0x12,0x14} loses three bytes, all of them 0x11 or 0x13.
    const std::vector<std::uint8_t> sent = {0x10, 0x11, 0x12, 0x13, 0x14, 0x11};
    struct Case {
        std::vector<std::uint8_t> received;
        bool allBack;
        std::size_t missing;
        bool onlyXonXoff;
    };
    const Case cases[] = {
        {sent, true, 0, false},
        {{0x10, 0x12, 0x14}, false, 3, true},
        {{0x10, 0x12, 0x13, 0x14, 0x11}, false, 1, true},
        {{0x10, 0x11, 0x13, 0x14, 0x11}, false, 1, false},  // 0x12 went
        {{0x10, 0x12, 0x15}, false, 3, false},              // and one is wrong
        {{0x10, 0x11, 0x12, 0x13, 0x15, 0x11}, false, 0, false},
    };
    for (const Case& c : cases) {
        const LoopbackFindings findings = compareLoopback(sent, c.received);
        EXPECT_EQ(findings.allBack, c.allBack);
        EXPECT_EQ(findings.missing, c.missing);
        EXPECT_EQ(findings.onlyXonXoffLost, c.onlyXonXoff);
    }
    // A reply that stops early puts firstWrongOffset at the first offset with no byte, here 2, and
    // got stays empty because nothing arrived there.
    const LoopbackFindings shortOne = compareLoopback(sent, {0x10, 0x11});
    EXPECT_EQ(shortOne.firstWrongOffset, 2u);
    EXPECT_FALSE(shortOne.got);
}

}  // namespace
}  // namespace otdr
