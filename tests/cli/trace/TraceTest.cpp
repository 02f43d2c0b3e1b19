/*
 * Checks the trace that the firmware and language commands write with --trace. It covers the whole
 * text of good runs, the last lines of failed ones and the hints. It also covers the refusal of
 * trace paths that cannot be written or that would be the firmware or the port. Each test runs the
 * program through runCli against a SimulatedInstrument whose script picks the fault, then reads
 * the trace with slurp; withoutTimes makes every time read '#'. The fixture creates a firmware
 * file and a trace path per process and removes both afterwards; the last test calls protocolHint
 * directly on LineFacts built by hand.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include "CliRunner.h"
#include "LanguageCatalogue.h"
#include "PosixSerialDriver.h"
#include "ProtocolHints.h"
#include "PtyPair.h"
#include "Sha256.h"
#include "SimulatedInstrument.h"
#include "TraceText.h"
#include "WaitFor.h"

namespace otdr {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Hex SHA-256 of a byte string, the form the trace prints for the firmware file and for the bytes
// streamed.
std::string sha256Of(const std::string& bytes) {
    return Sha256::hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Expected lines for opening and setting up the port. Only the read total per byte varies: 2000 ms
// for the firmware runs and 500 ms for the language run here.
std::string openSequence(const std::string& device, int multiplier) {
    return "open " + device +
           ": ok in # ms (exclusive, input left from before discarded)\n"
           "get line settings: ok, speed not reported, 8 data bits, parity none, 1 stop bit\n"
           "set line settings: ok, 115200 baud, 8 data bits, parity none, 1 stop bit\n"
           "set queue sizes: input 1024 bytes, output 1024 bytes: ok\n"
           "get properties: ok, provider capabilities 0x00000040 (total time-outs yes)\n"
           "set time-outs: read interval 0 ms, read total " +
           std::to_string(multiplier) +
           " ms per byte + 1000 ms, write total 1 ms per byte + 3000 ms: ok\n";
}

class TraceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string prefix = ::testing::TempDir() + "trace-" + std::to_string(::getpid());
        firmware_ = prefix + ".bin";
        trace_ = prefix + ".txt";
        content_.resize(9000);
        // 9000 bytes in which byte i is i*7 cut to 8 bits, so the sizes and stream summaries below
        // are fixed.
        for (std::size_t i = 0; i < content_.size(); ++i) content_[i] = static_cast<char>(i * 7);
        std::ofstream(firmware_, std::ios::binary) << content_;
    }
    void TearDown() override {
        std::filesystem::remove(firmware_);
        std::filesystem::remove(trace_);
    }

    // One firmware run with the fixture's firmware file and trace path, passing launch hooks
    // through.
    Outcome firmwareRun(const sim::SimulatedInstrument& instrument, const Launch& launch = {}) {
        return runCli({"firmware", "--port", instrument.devicePath(), firmware_, "--trace", trace_},
                      launch);
    }

    std::string firmware_;
    std::string trace_;
    std::string content_;
};

TEST_F(TraceTest, GoodFirmwareRunIsTracedCallByCall) {
    sim::Script script;
    // Three progress bytes with no delay, 0, 60 and 100, which the trace shows as 0x00, 0x3c and
    // 0x64.
    script.progress = {{0, milliseconds(0)}, {60, milliseconds(0)}, {100, milliseconds(0)}};
    sim::SimulatedInstrument instrument(script);
    const std::string device = instrument.devicePath();
    const Outcome outcome = firmwareRun(instrument);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");

    const std::string sum = sha256Of(content_);
    // The whole trace is compared. 9000 is 0x2328, so after the 8-byte header the four size bytes
    // are 00 00 23 28, and the instrument reads them back the same. The stream logs at 4096 and
    // 8192, then purges and drains before its end at 9000, and the hash of the bytes written
    // equals the file's.
    EXPECT_EQ(withoutTimes(slurp(trace_)),
              "otdr-upgrade-cli " OTDR_VERSION
              " trace, Linux\n"
              "command line: " OTDR_CLI_PATH " firmware --port " +
                  device + " " + firmware_ + " --trace " + trace_ + "\n" + "port: " + device +
                  " -> " + device + "\n" + "firmware file: " + firmware_ +
                  ", 9000 bytes, SHA-256 " + sum + "\n" + openSequence(device, 2000) +
                  "status: Transfer File...      File Size: 9000 bytes\n"
                  "write 8 bytes: 6d 69 76 6f 6b 61 72 74: ok in # ms\n"
                  "write 1 byte: 00: ok in # ms\n"
                  "write 1 byte: 00: ok in # ms\n"
                  "write 1 byte: 23: ok in # ms\n"
                  "write 1 byte: 28: ok in # ms\n"
                  "read 4 bytes: 4 of 4 came in # ms: 00 00 23 28\n"
                  "stream start: 9000 bytes to send, one write per byte, a line per 4096 bytes\n"
                  "stream: 4096 of 9000 bytes written in # ms, # bytes/s\n"
                  "stream: 8192 of 9000 bytes written in # ms, # bytes/s\n"
                  "purge input: 0 bytes discarded\n"
                  "drain output: all sent in # ms\n"
                  "stream end: 9000 of 9000 bytes written in # ms, # bytes/s, SHA-256 of the bytes "
                  "written " +
                  sum +
                  "\n"
                  "flash: waiting for progress bytes\n"
                  "status: Program Flash...      File Size: 9000 bytes\n"
                  "progress byte 0x00 (0) after # ms\n"
                  "progress byte 0x3c (60) after # ms\n"
                  "progress byte 0x64 (100) after # ms\n"
                  "close port\n"
                  "status: Program Flash Ok!      File Size: 9000 bytes\n"
                  "outcome: Program Flash Ok!      File Size: 9000 bytes\n"
                  "exit code 0\n");
}

TEST_F(TraceTest, GoodLanguageRunNamesThePackVersionAndTheImageSent) {
    sim::Script script;
    // Pack version 101 comes back as 0x65, the last byte of the 16-byte answer traced below.
    script.packVersion = 101;
    sim::SimulatedInstrument instrument(script);
    const std::string device = instrument.devicePath();
    const Outcome outcome =
        runCli({"language", "--port", device, "--language", "de", "--trace", trace_});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;

    LanguagePackImage image;
    // Builds the image the run must send for "de" and version 101. Its hash must match both the
    // image line and the stream-end line.
    ASSERT_FALSE(assembleLanguagePack(*positionForName("de"), 101, image).refusal);
    const std::string sum = Sha256::hex(image.bytes());
    std::string stream;
    // 16 summary lines, one per 4096 bytes up to 65536, which is the 00 01 00 00 the run
    // announces.
    for (std::uint32_t sent = 4096; sent <= 65536; sent += 4096) {
        stream +=
            "stream: " + std::to_string(sent) + " of 65536 bytes written in # ms, # bytes/s\n";
    }
    // Whatever came while streaming is thrown away before the last byte.
    stream.insert(stream.rfind("stream: 65536"), "purge input: 0 bytes discarded\n");
    stream += "drain output: all sent in # ms\n";
    EXPECT_EQ(withoutTimes(slurp(trace_)),
              "otdr-upgrade-cli " OTDR_VERSION
              " trace, Linux\n"
              "command line: " OTDR_CLI_PATH " language --port " +
                  device + " --language de --trace " + trace_ + "\n" + "port: " + device + " -> " +
                  device + "\n" + "language pair: English & German (de, list position 4)\n" +
                  openSequence(device, 500) +
                  "write 8 bytes: 74 61 72 76 65 6c 6f 33: ok in # ms\n"
                  "write 1 byte: 00: ok in # ms\n"
                  "write 1 byte: 01: ok in # ms\n"
                  "write 1 byte: 00: ok in # ms\n"
                  "write 1 byte: 00: ok in # ms\n"
                  "read 16 bytes: 16 of 16 came in # ms: 00 01 00 00 00 00 00 00 00 00 00 00 00 "
                  "00 00 65\n"
                  "pack version 101\n"
                  "image to send: 65536 bytes, SHA-256 " +
                  sum +
                  "\n"
                  "stream start: 65536 bytes to send, one write per byte, a line per 4096 bytes\n"
                  "status: Transfer File...      File Size: 65536 bytes\n" +
                  stream +
                  "stream end: 65536 of 65536 bytes written in # ms, # bytes/s, SHA-256 of the "
                  "bytes written " +
                  sum +
                  "\n"
                  "flash: waiting for progress bytes\n"
                  "status: Program Flash...      File Size: 65536 bytes\n"
                  "progress byte 0x64 (100) after # ms\n"
                  "close port\n"
                  "status: Program Flash Ok!\n"
                  "outcome: Program Flash Ok!\n"
                  "exit code 0\n");
}

// The last lines of a trace, without times, and the hint on standard error.
struct FailureCase {
    const char* name;
    sim::Script script;
    // Expected trace lines just before the hint, the last of them "message: " with the error text.
    std::vector<std::string> lastLines;
    const char* hintMentions;
};

TEST_F(TraceTest, FailuresEndWithWhatCameTheMessageTheHintAndTheExitCode) {
    sim::Script silent;
    silent.echo = sim::EchoFault::Silent;
    sim::Script wrong;
    wrong.echo = sim::EchoFault::Wrong;
    sim::Script gap;
    // Progress stops after 10 and then 40, so the run times out waiting for the next byte.
    gap.progress = {{10, milliseconds(0)}, {40, milliseconds(0)}};
    const std::string timeout =
        "Write Chip Progress: Write Chip Progress Information Read Timeout !";
    // sizeRead is the message for both echo faults, and timeout is the message for the progress
    // gap.
    const std::string sizeRead = "Com Port Read Error: Read File Size From Vantrex!";
    const FailureCase cases[] = {
        {"silent echo",
         silent,
         {"read 4 bytes: 0 of 4 came in # ms (time-out)", "purge input: 0 bytes discarded",
          "close port", "message: " + sizeRead},
         "No byte at all came back"},
        {"wrong echo",
         wrong,
         {"purge input: 0 bytes discarded", "close port", "message: " + sizeRead},
         "where 00 00 23 28 was expected"},
        {"progress gap",
         gap,
         {"progress byte 0x0a (10) after # ms", "progress byte 0x28 (40) after # ms",
          "progress: no byte within # ms (time-out)", "purge input: 0 bytes discarded",
          "close port", "message: " + timeout},
         "stopped answering while it programmed its flash (after 2 progress bytes, the last 40 "
         "%). Do not switch it off"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimulatedInstrument instrument(c.script);
        const Outcome outcome = firmwareRun(instrument);
        EXPECT_EQ(outcome.exitCode, 1);
        // The hint is what follows "\nHint: " (7 characters), up to but not including the final
        // newline, which is why the length takes one more off.
        const std::size_t hintAt = outcome.err.find("\nHint: ");
        ASSERT_NE(hintAt, std::string::npos) << outcome.err;
        const std::string hint = outcome.err.substr(hintAt + 7, outcome.err.size() - hintAt - 8);
        EXPECT_NE(hint.find(c.hintMentions), std::string::npos) << hint;
        // Standard error holds two lines only, the Error line and the Hint line.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2) << outcome.err;

        std::vector<std::string> expected = c.lastLines;
        expected.push_back("hint: " + hint);
        // The outcome line repeats the message; substr(9) drops "message: ", which is 9
        // characters.
        expected.push_back("outcome: " + std::string(c.lastLines.back()).substr(9));
        expected.push_back("exit code 1");
        std::istringstream lines(withoutTimes(slurp(trace_)));
        std::vector<std::string> all;
        for (std::string line; std::getline(lines, line);) all.push_back(line);
        // The expected lines must be exactly the tail of the trace.
        ASSERT_GE(all.size(), expected.size());
        EXPECT_EQ(
            std::vector<std::string>(all.end() - static_cast<long>(expected.size()), all.end()),
            expected);
    }
}

TEST_F(TraceTest, APurgeTellsHowManyBytesItThrewAway) {
    sim::Script silent;
    silent.echo = sim::EchoFault::Silent;
    sim::SimulatedInstrument instrument(silent);
    // Six bytes in one go once the size is out: four taken for the echo,
    // two left for the purge.
    const auto answerWithSix = [&](pid_t) {
        // Waits until the last size byte, 28, is traced as written, then sends six bytes in one
        // go.
        testing::waitFor([&] { return slurp(trace_).find("write 1 byte: 28") != std::string::npos; },
                         std::chrono::seconds(20));
        instrument.inject({1, 2, 3, 4, 5, 6});
    };
    const Outcome outcome = firmwareRun(instrument, {.whileRunning = answerWithSix});
    EXPECT_EQ(outcome.exitCode, 1);
    // The read takes the first four bytes as the answer, and the purge throws the other two away
    // before closing.
    EXPECT_NE(outcome.err.find("Hint: Bytes came back, but not the answer due: 01 02 03 04"),
              std::string::npos)
        << outcome.err;
    const std::string trace = withoutTimes(slurp(trace_));
    EXPECT_NE(trace.find("read 4 bytes: 4 of 4 came in # ms: 01 02 03 04\n"
                         "purge input: 2 bytes discarded\nclose port\n"),
              std::string::npos)
        << trace;
}

TEST_F(TraceTest, BytesThatCameDuringTheStreamAreCountedWhenThrownAway) {
    sim::Script noisy;
    // Three bytes arrive while the firmware streams. The run still succeeds, because they are
    // discarded before the drain.
    noisy.noiseDuringStream = {0x64, 0x13, 0x64};
    sim::SimulatedInstrument instrument(noisy);
    // Long enough that the tool is still writing once the noise is in.
    const std::size_t size = testing::kStreamBeyondPtyBuffers;
    std::ofstream(firmware_, std::ios::binary) << std::string(size, '\x5A');
    ASSERT_EQ(firmwareRun(instrument).exitCode, 0);
    const std::string trace = withoutTimes(slurp(trace_));
    const std::string total = std::to_string(size);
    // The purge before the drain counts the three bytes of noise.
    EXPECT_NE(trace.find("purge input: 3 bytes discarded\ndrain output: all sent in # ms\n"
                         "stream end: " +
                         total + " of " + total),
              std::string::npos)
        << trace;
}

// Nothing came to the instrument and nothing holds its port.
void expectPortUntouched(const sim::SimulatedInstrument& instrument) {
    EXPECT_TRUE(instrument.received().empty());
    // A new driver can open the port, so no process still holds it.
    PosixSerialDriver driver;
    EXPECT_TRUE(driver.open(instrument.devicePath()));
}

// A folder that does not exist, a device that takes nothing, a FIFO that
// nobody reads (which once waited for ever): refused before the port.
TEST_F(TraceTest, ATraceThatCannotBeWrittenStopsTheRunBeforeThePort) {
    sim::SimulatedInstrument instrument;
    const std::string folder =
        ::testing::TempDir() + "no-such-folder-" + std::to_string(::getpid());
    const std::string fifo = trace_ + ".fifo";
    // A FIFO with no reader, which the run must refuse rather than block on.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, std::string> places[] = {
        {folder + "/trace.txt", "No such file or directory"},
        {"/dev/full", "No space left on device"},
        {fifo, "it is a FIFO that no program reads"},
    };
    for (const auto& [place, reason] : places) {
        SCOPED_TRACE(place);
        // Each place is tried with both commands, and they give the same refusal.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"firmware", "--port", instrument.devicePath(), firmware_,
                                       "--trace", place},
              {"language", "--port", instrument.devicePath(), "--language", "es", "--trace",
               place}}) {
            // killedAfter ends the program after 20 s, so blocking on the FIFO fails the test
            // instead of stalling it.
            const Outcome outcome = runCli(args, {.whileRunning = killedAfter(seconds(20))});
            EXPECT_EQ(outcome.exitCode, 1);
            // The message gives the path and the reason. Standard output stays empty because no
            // step of the run took place.
            EXPECT_EQ(outcome.err, "Error: Cannot write trace " + place + ": " + reason + "\n");
            EXPECT_EQ(outcome.out, "");
        }
    }
    std::filesystem::remove(fifo);
    // After all the refusals, the instrument has received nothing and its port still opens.
    expectPortUntouched(instrument);
}

// The reader is there before the program starts, so the trace (a few
// kilobytes, well within the pipe's buffer) is all in the FIFO by its end.
TEST_F(TraceTest, AFifoWithAReaderTakesTheWholeTrace) {
    const std::string fifo = trace_ + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // O_NONBLOCK lets this open return at once with no writer yet. With a reader already present,
    // the program's open for writing does not wait either.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    sim::SimulatedInstrument instrument;
    const Outcome outcome =
        runCli({"firmware", "--port", instrument.devicePath(), firmware_, "--trace", fifo},
               {.prepare = nullptr, .whileRunning = killedAfter(seconds(20))});
    std::string received;
    char buffer[4096];
    // Reads until read returns 0, the end once the program has closed its end, or an error.
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(reader);
    std::filesystem::remove(fifo);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(withoutTimes(received).find("\nexit code 0\n"), std::string::npos) << received;
}

// The upgrade matters more than its record: a trace that fills the disk
// mid-run is told at the end, and the run's result stands.
TEST_F(TraceTest, ATraceCutShortMidRunIsReportedAndTheUpgradeGoesOn) {
    sim::SimulatedInstrument instrument;
    const Outcome outcome =
        firmwareRun(instrument, {.prepare = fileSizeLimitOf1000Bytes, .whileRunning = nullptr});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "Warning: trace " + trace_ + " incomplete: File too large\n");
    // The instrument still got everything: 8 header bytes, 4 size bytes and the 9000 firmware
    // bytes.
    EXPECT_EQ(instrument.received().size(), 8 + 4 + content_.size());
    EXPECT_LE(std::filesystem::file_size(trace_), 1000u);
}

// What the trace would have become had it been written: the firmware, so
// that the file is lost and its own text flashed; the port, which would
// take the trace for the handshake. Refused before anything is opened.
TEST_F(TraceTest, ATraceOntoTheFirmwareOrThePortIsRefused) {
    sim::SimulatedInstrument instrument;
    const std::string device = instrument.devicePath();
    const std::string hardLink = trace_ + ".hard";
    const std::string symbolicLink = trace_ + ".sym";
    const std::string portLink = trace_ + ".port";
    // A hard link, a symlink and a path through '..' all reach the firmware. The refusal names the
    // firmware by the path given on the command line.
    std::filesystem::create_hard_link(firmware_, hardLink);
    std::filesystem::create_symlink(firmware_, symbolicLink);
    std::filesystem::create_symlink(device, portLink);
    const std::filesystem::path viaParent =
        std::filesystem::path(firmware_).parent_path() / ".." /
        std::filesystem::path(firmware_).parent_path().filename() /
        std::filesystem::path(firmware_).filename();
    // The port is caught both by its own path and through a symlink to it.
    const std::pair<std::string, std::string> cases[] = {
        {firmware_, "is the firmware file " + firmware_},
        {hardLink, "is the firmware file " + firmware_},
        {symbolicLink, "is the firmware file " + firmware_},
        {viaParent.string(), "is the firmware file " + firmware_},
        {device, "is the port " + device},
        {portLink, "is the port " + device},
    };
    for (const auto& [trace, refusal] : cases) {
        SCOPED_TRACE(trace);
        const Outcome outcome = runCli({"firmware", "--port", device, firmware_, "--trace", trace});
        EXPECT_EQ(outcome.exitCode, 2);
        // Exit 2, with standard error starting with the refusal up to "; ".
        EXPECT_EQ(outcome.err.rfind("Error: The trace " + trace + " " + refusal + "; ", 0), 0u)
            << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    const Outcome language =
        runCli({"language", "--port", device, "--language", "es", "--trace", portLink});
    EXPECT_EQ(language.exitCode, 2);
    // The firmware is unchanged, and the links are removed before the port is checked.
    EXPECT_EQ(slurp(firmware_), content_);
    for (const auto& link : {hardLink, symbolicLink, portLink}) std::filesystem::remove(link);
    expectPortUntouched(instrument);
}

TEST_F(TraceTest, ATraceMustNameAFile) {
    sim::SimulatedInstrument instrument;
    // An empty name and "-" are both usage errors that mention --trace, and no file named -
    // appears.
    for (const char* trace : {"", "-"}) {
        SCOPED_TRACE(trace);
        const Outcome outcome =
            runCli({"firmware", "--port", instrument.devicePath(), firmware_, "--trace", trace});
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find("--trace"), std::string::npos) << outcome.err;
    }
    EXPECT_FALSE(std::filesystem::exists("-"));
    expectPortUntouched(instrument);
}

// Every Hint: line the user saw is in the trace, before the outcome.
TEST_F(TraceTest, HintsOfRunsThatNeverReachedTheLineAreTraced) {
    // /dev/null opens but is not a serial port, and a missing firmware file fails before the line
    // is used; each gives a Hint.
    const std::string missing = firmware_ + ".missing";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"firmware", "--port", "/dev/null", firmware_, "--trace", trace_},
         "/dev/null is not a serial port"},
        {{"language", "--port", "/dev/null", "--language", "es", "--trace", trace_},
         "/dev/null is not a serial port"},
        {{"firmware", "--port", "/dev/null", missing, "--trace", trace_},
         missing + " does not exist."},
    };
    for (const auto& [args, hint] : cases) {
        SCOPED_TRACE(hint);
        const Outcome outcome = runCli(args);
        EXPECT_EQ(outcome.exitCode, 1);
        const std::size_t hintAt = outcome.err.find("Hint: ");
        ASSERT_NE(hintAt, std::string::npos) << outcome.err;
        // shown is the hint's text from after "Hint: " (6 characters) to the end of its line.
        const std::string shown =
            outcome.err.substr(hintAt + 6, outcome.err.find('\n', hintAt) - hintAt - 6);
        EXPECT_NE(shown.find(hint), std::string::npos) << shown;
        const std::string trace = withoutTimes(slurp(trace_));
        // The same text appears as the trace's hint line, right before the outcome line.
        EXPECT_NE(trace.find("\nhint: " + shown + "\noutcome: "), std::string::npos) << trace;
    }
}

TEST_F(TraceTest, AnEarlierTraceIsReplaced) {
    // 100000 x's left from an earlier trace; a run that only overwrote the start would leave some
    // of them.
    std::ofstream(trace_) << std::string(100000, 'x');
    sim::SimulatedInstrument instrument;
    ASSERT_EQ(firmwareRun(instrument).exitCode, 0);
    const std::string trace = slurp(trace_);
    // No run of 20 x's remains and the trace begins with its header, so the old content is gone.
    EXPECT_EQ(trace.find(std::string(20, 'x')), std::string::npos);
    EXPECT_EQ(withoutTimes(trace).rfind("otdr-upgrade-cli ", 0), 0u);
}

TEST_F(TraceTest, CtrlCMidStreamLeavesTheTraceCompleteUpToTheInterrupt) {
    // 65536 bytes streamed at line rate keep the stream going long enough to interrupt.
    std::ofstream(firmware_, std::ios::binary) << std::string(65536, '\x11');
    sim::Script paced;
    paced.pacedAtLineRate = true;
    sim::SimulatedInstrument instrument(paced);
    // Waits for the stream's first summary line, however slow the machine.
    const auto midStream = [&](pid_t program) {
        testing::waitFor([&] { return slurp(trace_).find("stream: 4096 of") != std::string::npos; },
                         std::chrono::seconds(20));
        ::kill(program, SIGINT);
    };
    const Outcome outcome = firmwareRun(instrument, {.whileRunning = midStream});
    EXPECT_EQ(outcome.exitCode, 1);
    const std::string trace = withoutTimes(slurp(trace_));
    EXPECT_NE(trace.find("stream: 4096 of 65536 bytes written"), std::string::npos);
    // Lines written before the interrupt, the header write included, stay in the trace.
    EXPECT_NE(trace.find("write 8 bytes: 6d 69 76 6f 6b 61 72 74"), std::string::npos);
    const std::string closing =
        "interrupted by the user: the run ends here, the port is closed with its input "
        "discarded, exit code 1\n";
    ASSERT_GE(trace.size(), closing.size());
    // The interrupt line is the last thing in the trace, and no outcome line is written.
    EXPECT_EQ(trace.substr(trace.size() - closing.size()), closing);
    EXPECT_EQ(trace.find("outcome:"), std::string::npos);
}

TEST(ProtocolHints, ChosenFromWhatWasOnTheLine) {
    // base is a run that opened the port, announced 00 01 00 00 and read with 16 bytes asked, yet
    // got no answer bytes. Each case changes a few facts and lists texts that the hint must
    // contain.
    LineFacts base;
    base.portOpened = true;
    base.announced = {0x00, 0x01, 0x00, 0x00};
    base.answerRead = true;
    base.answerAsked = 16;
    base.caption = "Some Caption";
    base.text = "Some text";
    // An answer of the right form whose last byte, 0x63, is the version 99 that the hint names.
    const std::vector<std::uint8_t> goodSize = {0x00, 0x01, 0x00, 0x00, 0, 0, 0, 0,
                                                0,    0,    0,    0,    0, 0, 0, 0x63};
    struct Case {
        const char* name;
        std::function<void(LineFacts&)> setUp;
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"nothing came",
         [](LineFacts&) {},
         {"No byte at all", "null-modem", "loopback --port COM3"}},
        {"wrong bytes",
         [](LineFacts& f) {
             // Two bytes that are not the expected answer; the hint shows them with their count
             // out of 16.
             f.answer = {0x3f, 0x3f};
         },
         {"3f 3f (2 of 16 bytes)", "00 01 00 00 was expected", "another speed"}},
        {"refused size",
         [](LineFacts& f) { f.answer.assign(16, 0xFF); },
         {"answered ff ff ff ff", "refuses to take 65536 bytes"}},
        {"unknown version",
         [&](LineFacts& f) { f.answer = goodSize; },
         {"version 99", "cannot build"}},
        {"read error",
         [](LineFacts& f) { f.answerReadFailed = true; },
         {"port itself reported an error"}},
        {"reply cut short, its start right",
         [](LineFacts& f) {
             // Five bytes whose start matches, so the reply counts as cut short rather than wrong.
             f.answer = {0x00, 0x01, 0x00, 0x00, 0x00};
         },
         {"cut short (5 of 16 bytes)"}},
        {"reply cut short within the size",
         [](LineFacts& f) {
             // Only two bytes, both matching the start of the size.
             f.answer = {0x00, 0x01};
         },
         {"cut short (2 of 16 bytes)"}},
        {"read error while flashing",
         [](LineFacts& f) { f.streamStarted = f.flashStarted = f.progressReadFailed = true; },
         {"port itself reported an error", "Do not switch the instrument off"}},
        {"stream write failed",
         [](LineFacts& f) {
             // The write fails after 100 of the 65536 stream bytes.
             f.answer = {0x00, 0x01, 0x00, 0x00};
             f.streamStarted = true;
             f.streamTotal = 65536;
             f.streamSent = 100;
             f.writeFailed = true;
         },
         {"after 100 of 65536 bytes", "unplugged"}},
        {"silent flash",
         [](LineFacts& f) {
             // Flashing began after all 65536 bytes went out, but no progress byte came.
             f.streamStarted = f.flashStarted = f.progressTimedOut = true;
             f.streamSent = 65536;
         },
         {"all 65536 bytes went out", "before its first progress byte", "Do not switch it off"}},
        {"error code",
         [](LineFacts& f) {
             // A single progress byte 0xC8, 200, which the hint reports as no progress value.
             f.streamStarted = f.flashStarted = true;
             f.progressBytes = 1;
             f.lastProgress = 0xC8;
         },
         {"0xc8 (200)", "no progress value", "Do not switch it off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineFacts facts = base;
        c.setUp(facts);
        // Each case must yield a hint, on a single line.
        const auto hint = protocolHint(facts, "COM3");
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->find('\n'), std::string::npos);
        for (const auto& mention : c.mentions)
            EXPECT_NE(hint->find(mention), std::string::npos) << *hint;
    }
    LineFacts good = base;
    // Clearing only the caption, from the same facts that gave "No byte at all", leaves no hint.
    good.caption.clear();
    EXPECT_FALSE(protocolHint(good, "COM3"));
    LineFacts languageMissingFromKnownVersion = base;
    languageMissingFromKnownVersion.answer = goodSize;
    // The same well-formed answer with 100 in its last byte gives no hint.
    languageMissingFromKnownVersion.answer[15] = 100;
    EXPECT_FALSE(protocolHint(languageMissingFromKnownVersion, "COM3"));
    LineFacts neverOpened = base;
    // A port that never opened gives no protocol hint at all.
    neverOpened.portOpened = false;
    EXPECT_FALSE(protocolHint(neverOpened, "COM3"));
}

}  // namespace
}  // namespace otdr
