// --json: JSON Lines on standard output, the human messages on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "JsonLine.h"
#include "LoopbackCable.h"
#include "PtyPair.h"
#include "RunTable.h"
#include "SimulatedInstrument.h"
#include "WaitFor.h"

namespace otdr {
namespace {

using testing::JsonFields;
using testing::JsonValue;

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

// Every line of standard output parses on its own; none is left over.
std::vector<JsonFields> objectsOf(const Outcome& outcome) {
    // jsonLines collects any line that fails to parse into bad, so a non-empty bad fails the test;
    // the second check requires a final newline, so no half-written last line can slip through as
    // an object.
    std::string bad;
    std::vector<JsonFields> objects = testing::jsonLines(outcome.out, bad);
    EXPECT_EQ(bad, "") << "a line that is no JSON object";
    EXPECT_TRUE(outcome.out.empty() || outcome.out.back() == '\n');
    return objects;
}

// Shorthand for fieldText, so the expectations below read as plain text comparisons.
std::string text(const JsonFields& object, const std::string& key) {
    return testing::fieldText(object, key);
}

std::vector<JsonFields> ofPort(const std::vector<JsonFields>& objects, const std::string& port) {
    return testing::portObjects(objects, port);
}

std::vector<std::string> statusTexts(const std::vector<JsonFields>& objects) {
    // Keeps output order, so callers can compare the whole sequence of status lines; at() throws
    // on an object without "event", which fails the test.
    std::vector<std::string> texts;
    for (const JsonFields& object : objects) {
        if (object.at("event") == "status") texts.push_back(text(object, "text"));
    }
    return texts;
}

std::vector<int> percents(const std::vector<JsonFields>& objects, const std::string& phase) {
    // Only progress objects of the named phase count; stoi turns the percent text into an int and
    // throws if it is not numeric.
    std::vector<int> out;
    for (const JsonFields& object : objects) {
        if (object.at("event") == "progress" && object.at("phase") == phase) {
            out.push_back(std::stoi(text(object, "percent")));
        }
    }
    return out;
}

// The port's last object is its one result; the summary is the last line.
JsonFields resultOf(const std::vector<JsonFields>& mine) {
    // Exactly one result for the port, and it is the port's last object; the copy returned lets
    // callers pass temporaries from ofPort.
    EXPECT_EQ(testing::eventCount(mine, "result"), 1u);
    EXPECT_EQ(mine.back().at("event"), std::string("result"));
    return mine.back();
}

void expectSummary(const std::vector<JsonFields>& objects, int ok, int failed) {
    // ASSERT here returns only from this helper, so the checks after it are skipped on empty
    // output while the calling test goes on.
    ASSERT_FALSE(objects.empty());
    const JsonFields& summary = objects.back();
    EXPECT_EQ(summary.at("event"), std::string("summary"));
    EXPECT_EQ(text(summary, "ok"), std::to_string(ok));
    EXPECT_EQ(text(summary, "failed"), std::to_string(failed));
    // Only the kind of "seconds" is checked, since its value depends on timing.
    EXPECT_EQ(summary.at("seconds").kind, JsonValue::Kind::Number);
    EXPECT_EQ(testing::eventCount(objects, "summary"), 1u);
}

std::vector<std::string> withPorts(const std::string& command, const std::vector<std::string>& ports,
                                   const std::vector<std::string>& rest) {
    // For example withPorts("firmware", {"a", "b"}, {"f.bin"}) gives firmware --json --port a
    // --port b f.bin.
    std::vector<std::string> args = {command, "--json"};
    for (const std::string& port : ports) {
        args.push_back("--port");
        args.push_back(port);
    }
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

class JsonCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps test processes running side by side from sharing one
        // firmware file; 20000 bytes is the default size, which tests may overwrite.
        firmware_ = ::testing::TempDir() + "json-firmware-" + std::to_string(::getpid()) + ".bin";
        writeFirmware(20000);
    }
    void TearDown() override { std::filesystem::remove(firmware_); }

    void writeFirmware(std::size_t size) {
        std::string bytes(size, '\0');
        // A fixed pattern i*7+3 wrapped to a byte: byte 0 is 3, byte 1 is 10, byte 37 is 262,
        // which wraps to 6.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
        // The temporary stream truncates, writes and closes within this statement, so the file is
        // complete before the CLI reads it.
        std::ofstream(firmware_, std::ios::binary) << bytes;
    }

    std::string firmware_;
};

TEST_F(JsonCliTest, MixedRunGivesEachPortItsObjectsAndOneResultThenTheSummary) {
    // The line that vanishes must go while the tool still writes to it.
    const std::size_t fileSize = testing::kStreamBeyondPtyBuffers;
    writeFirmware(fileSize);
    sim::Script fine;
    fine.progress = {{30, milliseconds(0)}, {60, milliseconds(0)}, {100, milliseconds(0)}};
    sim::Script silentEcho;
    silentEcho.echo = sim::EchoFault::Silent;
    sim::Script vanishing;
    // Hangs up once 5000 streamed bytes have arrived, which is well inside the file, so the
    // failure comes mid-transfer.
    vanishing.hangUpAfterStreamBytes = 5000;
    std::vector<std::unique_ptr<sim::SimulatedInstrument>> instruments;
    std::vector<std::string> ports;
    // The order fine, silent echo, vanishing fixes ports[0], ports[1] and ports[2], which the rows
    // of expected[] below rely on.
    for (const sim::Script& script : {fine, silentEcho, vanishing}) {
        instruments.push_back(std::make_unique<sim::SimulatedInstrument>(script));
        ports.push_back(instruments.back()->devicePath());
    }
    // A name may hold any byte: a quote, and one that is no UTF-8.
    const std::string missing = ::testing::TempDir() + "no \"such\" tty\xFF";
    ports.push_back(missing);
    // The JSON form keeps the quotes but shows kReplacementCharacter where the raw name holds the
    // 0xFF byte; lookups for the missing port must use this form.
    const std::string missingAsJson =
        ::testing::TempDir() + "no \"such\" tty" + kReplacementCharacter;

    const Outcome outcome = runCli(withPorts("firmware", ports, {firmware_}));
    EXPECT_EQ(outcome.exitCode, 1);
    const std::vector<JsonFields> objects = objectsOf(outcome);

    // Every status text carries this suffix, six spaces then "File Size: N bytes", where N is the
    // firmware's size.
    const std::string size = "      File Size: " + std::to_string(fileSize) + " bytes";
    const struct {
        std::string port;
        bool ok;
        std::string message;
        std::vector<std::string> statuses;
    } expected[] = {
        {ports[0], true, "",
         {"Transfer File..." + size, "Program Flash..." + size, "Program Flash Ok!" + size}},
        {ports[1], false, "Com Port Read Error: Read File Size From Vantrex!",
         {"Transfer File..." + size}},
        {ports[2], false, "Com Write Error: *.Bin File Transmit", {"Transfer File..." + size}},
        {missingAsJson, false, "Error: Com Port Init Error!", {}},
    };
    for (const auto& port : expected) {
        SCOPED_TRACE(port.port);
        const std::vector<JsonFields> mine = ofPort(objects, port.port);
        ASSERT_FALSE(mine.empty()) << outcome.out;
        EXPECT_EQ(statusTexts(mine), port.statuses);
        const JsonFields& result = resultOf(mine);
        EXPECT_EQ(result.at("ok").flag, port.ok);
        EXPECT_EQ(text(result, "message"), port.message);
        EXPECT_EQ(text(result, "exit"), port.ok ? "0" : "1");
        EXPECT_EQ(result.at("seconds").kind, JsonValue::Kind::Number);
        // The seconds text has exactly one digit after the point: for "12.3" the point is at 2 and
        // the size less two is 2; a text with no point gives npos and fails.
        EXPECT_EQ(text(result, "seconds").find('.'), text(result, "seconds").size() - 2);
        // A hint only where there is one.
        if (port.ok) {
            // Successful runs must carry no "hint" key at all, not an empty one.
            EXPECT_FALSE(result.contains("hint"));
        }
        // The human messages stay on standard error, as without a terminal.
        if (!port.ok) {
            // Each failure message must also reach standard error, so --json adds objects without
            // taking the human text away.
            EXPECT_NE(outcome.err.find(port.message), std::string::npos) << outcome.err;
        }
    }
    // Only the missing port is given a hint here, naming the ports command.
    EXPECT_EQ(text(resultOf(ofPort(objects, missingAsJson)), "hint"),
              missingAsJson + " does not exist; 'otdr-upgrade-cli ports' lists the serial devices "
                              "present.");

    // Sending is thinned out but ends on the last byte; every flash report
    // is there.
    const std::vector<JsonFields> good = ofPort(objects, ports[0]);
    const std::vector<int> sending = percents(good, "sending");
    ASSERT_FALSE(sending.empty());
    // Sending percents may repeat but never go backwards.
    EXPECT_TRUE(std::is_sorted(sending.begin(), sending.end()));
    const auto lastSending = std::find_if(good.rbegin(), good.rend(), [](const JsonFields& o) {
        return o.at("event") == "progress" && o.at("phase") == "sending";
    });
    // Searching from the end finds the last sending object, whose byte count and total must both
    // equal the file size.
    EXPECT_EQ(text(*lastSending, "bytes"), std::to_string(fileSize));
    EXPECT_EQ(text(*lastSending, "total"), std::to_string(fileSize));
    EXPECT_EQ(sending.back(), 100);
    const double seconds = std::stod(text(resultOf(good), "seconds"));
    // At most ten sending objects per second plus three: a run of 2.5 s allows 25 + 3 = 28.
    EXPECT_LE(sending.size(), static_cast<std::size_t>(seconds * 10) + 3);
    EXPECT_EQ(percents(good, "flashing"), (std::vector<int>{30, 60, 100}));
    // The vanished line's last position is kept: the bytes it took.
    const std::vector<int> vanished = percents(ofPort(objects, ports[2]), "sending");
    ASSERT_FALSE(vanished.empty());
    // The vanished port's sending stops below 100, reporting only the bytes it took.
    EXPECT_LT(vanished.back(), 100);

    // One success against the silent echo, the vanished line and the missing port.
    expectSummary(objects, 1, 3);
}

TEST_F(JsonCliTest, OnePortSucceedsWithStatusProgressResultAndSummary) {
    sim::SimulatedInstrument instrument;
    const Outcome outcome = runCli(withPorts("firmware", {instrument.devicePath()}, {firmware_}));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // A clean single run writes nothing on standard error.
    EXPECT_EQ(outcome.err, "");
    const std::vector<JsonFields> objects = objectsOf(outcome);
    const std::vector<JsonFields> mine = ofPort(objects, instrument.devicePath());
    EXPECT_EQ(statusTexts(mine).size(), 3u);
    EXPECT_EQ(percents(mine, "flashing"), std::vector<int>{100});
    const JsonFields& result = resultOf(mine);
    EXPECT_TRUE(result.at("ok").flag);
    EXPECT_EQ(text(result, "exit"), "0");
    EXPECT_FALSE(result.contains("hint"));
    expectSummary(objects, 1, 0);
    // Only the port's objects and the summary: nothing else shows up on standard output.
    EXPECT_EQ(objects.size(), mine.size() + 1);
}

// The language worker resets its bar before the flash, the firmware worker
// after: neither reset shows, every report of the instrument does.
TEST_F(JsonCliTest, LanguageRunEndsSendingAtTheWholePackAndShowsEveryFlashReport) {
    sim::Script script;
    script.progress = {{0, milliseconds(0)}, {40, milliseconds(0)}, {40, milliseconds(0)},
                       {100, milliseconds(0)}};
    sim::SimulatedInstrument instrument(script);
    const Outcome outcome =
        runCli(withPorts("language", {instrument.devicePath()}, {"--language", "es"}));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::vector<JsonFields> mine = ofPort(objectsOf(outcome), instrument.devicePath());
    const std::vector<int> sending = percents(mine, "sending");
    ASSERT_FALSE(sending.empty());
    EXPECT_TRUE(std::is_sorted(sending.begin(), sending.end()));
    EXPECT_EQ(sending.back(), 100);
    EXPECT_EQ(percents(mine, "flashing"), (std::vector<int>{0, 40, 40, 100}));
    // Unlike the firmware run, the last status here has no file size suffix.
    EXPECT_EQ(statusTexts(mine).back(), "Program Flash Ok!");
}

TEST_F(JsonCliTest, UsageErrorsWriteNothingOnStandardOutput) {
    const std::vector<std::vector<std::string>> cases = {
        withPorts("firmware", {"/dev/null", "/dev/null"}, {firmware_}),
        withPorts("firmware", {"/dev/null", "/dev/zero"}, {firmware_, "--no-such-option"}),
        withPorts("firmware", {"/dev/null"}, {firmware_, "--trace", "-"}),
        withPorts("language", {"/dev/null"}, {"--language", "xx"}),
    };
    for (const auto& args : cases) {
        const Outcome outcome = runCli(args);
        EXPECT_EQ(outcome.exitCode, 2) << args[2];
        EXPECT_EQ(outcome.out, "") << args[2];
        EXPECT_NE(outcome.err, "");
    }
}

TEST_F(JsonCliTest, FailureBeforeAnyPortOpensEndsEveryPortWithItsResult) {
    // A failure before any port is opened still gives every named port its own result and a
    // summary.
    const struct {
        std::vector<std::string> rest;
        std::string message;
        std::string hint;
    } cases[] = {
        {{"/nonexistent.bin"}, "Error: File read error!", "/nonexistent.bin does not exist."},
        {{firmware_, "--trace", "/proc/no-such-folder"},
         "Error: Cannot write trace /proc/no-such-folder",
         "(absent)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome outcome = runCli(withPorts("firmware", {"/dev/null", "/dev/zero"}, c.rest));
        EXPECT_EQ(outcome.exitCode, 1);
        const std::vector<JsonFields> objects = objectsOf(outcome);
        // Both ports get the same message and hint, matched as a prefix through rfind at position
        // 0.
        for (const std::string port : {"/dev/null", "/dev/zero"}) {
            const JsonFields result = resultOf(ofPort(objects, port));
            EXPECT_EQ(text(result, "message").rfind(c.message, 0), 0u) << text(result, "message");
            EXPECT_EQ(text(result, "hint"), c.hint);
        }
        expectSummary(objects, 0, 2);
    }
}

// Runs until every instrument is streaming and `ready` holds of what the
// tool has written so far, then presses Ctrl+C.
Outcome interrupted(const std::vector<std::string>& args,
                    const std::vector<std::unique_ptr<sim::SimulatedInstrument>>& instruments,
                    const std::function<bool(const std::string&)>& ready) {
    // whileRunning receives the CLI's process id; waitFor polls until every instrument streams and
    // ready holds on the standard output so far, for at most 20 seconds, and then SIGINT is sent.
    return runCli(args, {.whileRunning = [&](pid_t program) {
                      testing::waitFor(
                          [&] {
                              return std::all_of(instruments.begin(), instruments.end(),
                                                 [](const auto& i) { return streaming(*i); }) &&
                                     ready(slurp(cliOutputPath("out")));
                          },
                          std::chrono::seconds(20));
                      ::kill(program, SIGINT);
                  }});
}

TEST_F(JsonCliTest, CtrlCEndsEachStoppedPortWithAResultThenTheSummary) {
    // 65536 bytes paced at line rate keep the transfers running long enough for the interrupt to
    // land mid-stream.
    writeFirmware(65536);
    sim::Script paced;
    paced.pacedAtLineRate = true;
    std::vector<std::unique_ptr<sim::SimulatedInstrument>> instruments;
    std::vector<std::string> ports;
    for (int i = 0; i < 2; ++i) {
        instruments.push_back(std::make_unique<sim::SimulatedInstrument>(paced));
        ports.push_back(instruments.back()->devicePath());
    }
    const std::string missing = "/nonexistent/tty";
    ports.push_back(missing);
    // The port that failed at once has ended before the interrupt.
    const Outcome outcome = interrupted(withPorts("firmware", ports, {firmware_}), instruments,
                                        [&](const std::string& out) {
                                            // Waiting for a result object means the missing port
                                            // has already failed, so its result is in place before
                                            // Ctrl+C.
                                            return out.find(R"("event":"result")") != std::string::npos;
                                        });
    EXPECT_EQ(outcome.exitCode, 1);
    const std::vector<JsonFields> objects = objectsOf(outcome);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(ports[i]);
        const JsonFields& result = resultOf(ofPort(objects, ports[i]));
        EXPECT_FALSE(result.at("ok").flag);
        EXPECT_EQ(text(result, "exit"), "1");
        // The two streaming ports end with kStoppedRunText; the missing one keeps its own init
        // error.
        EXPECT_EQ(text(result, "message"),
                  i < 2 ? std::string(kStoppedRunText) : "Error: Com Port Init Error!");
        EXPECT_EQ(result.at("seconds").kind, JsonValue::Kind::Number);
    }
    expectSummary(objects, 0, 3);
    // Standard error names only the two stopped ports, in the order they were given, not the one
    // that had already failed.
    EXPECT_NE(outcome.err.find("\nInterrupted: Upgrade stopped by the user on " + ports[0] + ", " +
                               ports[1] + ". The ports are closed"),
              std::string::npos)
        << outcome.err;
}

TEST_F(JsonCliTest, CtrlCOnOnePortEndsItsResultThenTheSummary) {
    writeFirmware(65536);
    sim::Script paced;
    paced.pacedAtLineRate = true;
    std::vector<std::unique_ptr<sim::SimulatedInstrument>> instruments;
    instruments.push_back(std::make_unique<sim::SimulatedInstrument>(paced));
    const std::string port = instruments[0]->devicePath();
    const Outcome outcome =
        interrupted(withPorts("firmware", {port}, {firmware_}), instruments,
                    [](const std::string& out) { return out.find("sending") != std::string::npos; });
    EXPECT_EQ(outcome.exitCode, 1);
    const std::vector<JsonFields> objects = objectsOf(outcome);
    const JsonFields& result = resultOf(ofPort(objects, port));
    EXPECT_EQ(text(result, "message"), kStoppedRunText);
    expectSummary(objects, 0, 1);
}

TEST(JsonLoopback, LinesAreStatusObjectsAndTheFirstFaultIsTheMessage) {
    sim::LoopbackFaults flipping;
    // The bit flip at offset 65 must show up in the message as the first wrong byte at that
    // offset.
    flipping.flipBitAt = 65;
    sim::LoopbackFaults deaf;
    deaf.echoNothing = true;
    const struct {
        const char* name;
        sim::LoopbackFaults faults;
        bool ok;
        std::string messageStart;
    } cases[] = {
        {"clean", {}, true, ""},
        {"bit flipped", flipping, false, "First wrong byte: offset 65, expected 0x41, got 0x40."},
        {"nothing back", deaf, false, "Nothing came back within 3000 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::LoopbackCable cable(c.faults);
        const Outcome outcome =
            runCli({"loopback", "--json", "--port", cable.devicePath(), "--bytes", "0"});
        EXPECT_EQ(outcome.exitCode, c.ok ? 0 : 1);
        const std::vector<JsonFields> objects = objectsOf(outcome);
        const std::vector<JsonFields> mine = ofPort(objects, cable.devicePath());
        ASSERT_FALSE(mine.empty()) << outcome.out;
        EXPECT_FALSE(statusTexts(mine).empty());
        const JsonFields result = resultOf(mine);
        EXPECT_EQ(result.at("ok").flag, c.ok);
        EXPECT_EQ(text(result, "message").rfind(c.messageStart, 0), 0u) << text(result, "message");
        // The summary counts follow the case: one success for the clean cable, one failure
        // otherwise.
        expectSummary(objects, c.ok ? 1 : 0, c.ok ? 0 : 1);
    }
    const Outcome missing = runCli({"loopback", "--json", "--port", "/nonexistent/tty"});
    EXPECT_EQ(missing.exitCode, 1);
    const JsonFields result = resultOf(ofPort(objectsOf(missing), "/nonexistent/tty"));
    // A device that cannot be opened still gets a result object and a hint under its own name.
    EXPECT_EQ(text(result, "message"), "Error: Cannot open /nonexistent/tty");
    EXPECT_NE(text(result, "hint").find("does not exist"), std::string::npos);
    // Standard error holds the same message and hint as text lines, the hint prefixed by "Hint: ".
    EXPECT_EQ(missing.err,
              "Error: Cannot open /nonexistent/tty\n"
              "Hint: /nonexistent/tty does not exist; 'otdr-upgrade-cli ports' lists the serial "
              "devices present.\n");
}

TEST(JsonPorts, EachPresentPortIsOneObject) {
    const Outcome outcome = runCli({"ports", "--json"});
    EXPECT_EQ(outcome.exitCode, 0);
    const std::vector<JsonFields> objects = objectsOf(outcome);
    // The same devices as the text lists, in its order.
    const std::string listed = runCli({"ports"}).out;
    const std::string present = listed.substr(listed.find("Serial devices present:"));
    std::size_t at = 0;
    for (const JsonFields& object : objects) {
        // Each object holds exactly three fields.
        EXPECT_EQ(object.size(), 3u);
        const std::string name = text(object, "name");
        EXPECT_EQ(text(object, "device"), name);  // on POSIX a device is named by its path
        // Starting each search at the previous match makes the JSON order follow the text listing;
        // the newline and two spaces anchor the name at the start of a listed line.
        at = present.find("\n  " + name, at);
        EXPECT_NE(at, std::string::npos) << name;
    }
    // With no devices present the text listing must say none.
    if (objects.empty()) {
        EXPECT_NE(present.find(" none"), std::string::npos) << present;
    }
}

}  // namespace
}  // namespace otdr
