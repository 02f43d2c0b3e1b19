// Several --port values: one run per port, side by side.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "LanguageCatalogue.h"
#include "RunTable.h"
#include "PosixSerialDriver.h"
#include "PtyPair.h"
#include "SimulatedInstrument.h"

namespace otdr {
namespace {

using std::chrono::milliseconds;

// Splits text at each newline with getline, so a trailing newline adds no empty last entry, while
// a blank line in the middle becomes an empty string; the tests rely on that empty entry to find
// where the summary begins.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Both outputs on one file, as `2>&1` into a log gives them.
void errorIntoOutput() { ::dup2(STDOUT_FILENO, STDERR_FILENO); }

// Free for the next run: no exclusive flag left, no input left, and the
// lock that marks a port in use released.
void expectPortFree(const std::string& path) {
    // Names the port in any failure reported below, since several ports are checked in a row.
    SCOPED_TRACE(path);
    const TtyState tty = ttyState(path);
    EXPECT_EQ(tty.exclusive, 0);
    EXPECT_EQ(tty.pendingInput, 0);
    // Opening the port again with the tool's own driver only succeeds once the in-use lock has
    // been released.
    PosixSerialDriver driver;
    EXPECT_TRUE(driver.open(path));
}

// Builds an argument list with one "--port" pair per port placed right after the command word,
// then the remaining arguments. For example, {"firmware", "/f.bin"} with ports {a, b} becomes
// {"firmware", "--port", a, "--port", b, "/f.bin"}. The args list must not be empty, since its
// front is read unconditionally.
std::vector<std::string> withPorts(std::vector<std::string> args,
                                   const std::vector<std::string>& ports) {
    std::vector<std::string> out = {args.front()};
    for (const std::string& port : ports) {
        out.push_back("--port");
        out.push_back(port);
    }
    out.insert(out.end(), args.begin() + 1, args.end());
    return out;
}

class ParallelCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time from sharing
        // one firmware file.
        firmware_ = ::testing::TempDir() + "parallel-firmware-" + std::to_string(::getpid()) + ".bin";
        writeFirmware(20000);
    }
    void TearDown() override { std::filesystem::remove(firmware_); }

    void writeFirmware(std::size_t size) {
        std::string bytes(size, '\0');
        // Each byte is i * 13 + 5 cut to a char, so neighbouring bytes differ: byte 0 is 5, byte 1
        // is 18, byte 2 is 31.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + 5);
        // The temporary stream is flushed and closed at the end of this statement, so the whole
        // file is on disk before any run reads it.
        std::ofstream(firmware_, std::ios::binary) << bytes;
    }

    std::string firmware_;
};

TEST_F(ParallelCliTest, EachPortEndsWithItsOwnResultAndEveryPortIsClosed) {
    // The line that vanishes must go while the tool still writes to it.
    const std::size_t fileSize = testing::kStreamBeyondPtyBuffers;
    writeFirmware(fileSize);
    // Four scripts, one per port in this order: a healthy one, one that echoes nothing, one that
    // hangs up after 5000 streamed bytes, and one whose progress stops at 20.
    sim::Script fine;
    sim::Script silentEcho;
    silentEcho.echo = sim::EchoFault::Silent;
    sim::Script vanishing;
    vanishing.hangUpAfterStreamBytes = 5000;
    sim::Script stalling;
    stalling.progress = {{10, milliseconds(0)}, {20, milliseconds(0)}};
    std::vector<std::unique_ptr<sim::SimulatedInstrument>> instruments;
    std::vector<std::string> ports;
    // The script order fixes each port's index, which the failures, hints and expected arrays
    // below must follow.
    for (const sim::Script& script : {fine, silentEcho, vanishing, stalling}) {
        instruments.push_back(std::make_unique<sim::SimulatedInstrument>(script));
        ports.push_back(instruments.back()->devicePath());
    }

    // With standard error joined to standard output, the lines of all ports interleave in
    // outcome.out, and their order and prefixes can be checked in one stream.
    const Outcome outcome = runCli(withPorts({"firmware", firmware_}, ports),
                                   {.prepare = errorIntoOutput, .whileRunning = nullptr});
    // Three of the four ports fail, so the tool as a whole ends with 1.
    EXPECT_EQ(outcome.exitCode, 1);

    const std::string size = "      File Size: " + std::to_string(fileSize) + " bytes";
    // Indexed by port; entry 0 is empty because the healthy port has no failure message.
    const std::string failures[] = {
        "", "Com Port Read Error: Read File Size From Vantrex!",
        "Com Write Error: *.Bin File Transmit",
        "Write Chip Progress: Write Chip Progress Information Read Timeout !"};
    // Every line of a run is whole and carries its port, up to the summary.
    const std::vector<std::string> all = lines(outcome.out);
    // The first empty line separates the runs' own lines from the summary table that follows it.
    const auto summary = std::find(all.begin(), all.end(), "");
    ASSERT_NE(summary, all.end()) << outcome.out;
    std::vector<std::vector<std::string>> perPort(ports.size());
    for (auto line = all.begin(); line != summary; ++line) {
        const auto port = std::find_if(ports.begin(), ports.end(), [&](const std::string& p) {
            // rfind at position 0 is a prefix test; the closing bracket and space keep one port's
            // path from matching a longer path that starts with it.
            return line->rfind("[" + p + "] ", 0) == 0;
        });
        ASSERT_NE(port, ports.end()) << *line;
        // Adds 3 to the path length to drop the brackets and the space, leaving the line as the
        // port would print it alone.
        perPort[port - ports.begin()].push_back(line->substr(port->size() + 3));
    }
    // Each failing port's hint, as the port gets it alone; the vanished
    // line's tells how far the stream came.
    const std::string hints[] = {
        "",
        "Hint: No byte at all came back where the instrument's answer was due: it is switched "
        "off, not in upgrade mode, on another port, or joined by a straight cable where a "
        "null-modem one is needed. 'otdr-upgrade-cli loopback --port " +
            ports[1] + "' tests the cable and adapter alone.",
        "Hint: The port refused a write after # of " + std::to_string(fileSize) +
            " bytes: the adapter was unplugged or the cable pulled. Plug it in again and run the "
            "upgrade again.",
        "Hint: The instrument accepted the size and all " + std::to_string(fileSize) +
            " bytes went out, but it stopped answering while it programmed its flash (after 2 "
            "progress bytes, the last 20 %). Do not switch it off; run the upgrade again."};
    // How many bytes got out before the hang-up depends on timing, so "after N of" is turned into
    // "after # of", the form the vanished port's hint is written in; lines without that phrase
    // pass through unchanged.
    const std::regex count(R"(after \d+ of)");
    const auto counted = [&](const std::string& line) {
        return std::regex_replace(line, count, "after # of");
    };
    // What each port prints, in port order: the healthy run reaches Program Flash Ok, and each
    // failing run ends with its failure and then its hint.
    const std::vector<std::string> expected[] = {
        {"Transfer File..." + size, "Program Flash..." + size, "Program Flash Ok!" + size},
        {"Transfer File..." + size, failures[1], hints[1]},
        {"Transfer File..." + size, failures[2], hints[2]},
        {"Transfer File..." + size, "Program Flash..." + size, failures[3], hints[3]},
    };
    for (std::size_t i = 0; i < ports.size(); ++i) {
        // Applies the count masking in place, before the comparison.
        std::transform(perPort[i].begin(), perPort[i].end(), perPort[i].begin(), counted);
        EXPECT_EQ(perPort[i], expected[i]) << ports[i];
    }

    // Each failing port's row, then its hint under the message.
    const std::vector<std::string> table(summary + 1, all.end());
    // Nine rows: the header, the healthy port's row, three failing rows each followed by a hint
    // row, and the summary line.
    ASSERT_EQ(table.size(), 9u) << outcome.out;
    EXPECT_EQ(table[0].rfind("Port", 0), 0u);
    // at advances once per port in the loop header and once more inside for each failing port's
    // hint row: port 0 uses row 1, port 1 rows 2 and 3, port 2 rows 4 and 5, port 3 rows 6 and 7,
    // which leaves row 8 for the summary.
    for (std::size_t i = 0, at = 1; i < ports.size(); ++i, ++at) {
        SCOPED_TRACE(table[at]);
        EXPECT_EQ(table[at].rfind(ports[i], 0), 0u);
        EXPECT_TRUE(contains(table[at], i == 0 ? " ok " : " failed "));
        EXPECT_TRUE(contains(table[at], " s"));
        if (i == 0) continue;
        EXPECT_TRUE(table[at].ends_with("  " + failures[i]));
        // The column where the failure message starts; the hint row must be padded with exactly
        // that many spaces so the hint sits under the message.
        const std::size_t column = table[at].size() - failures[i].size();
        ++at;
        EXPECT_EQ(counted(table[at]), std::string(column, ' ') + hints[i]);
    }
    EXPECT_EQ(table[8], "1 of 4 ports upgraded.");

    // The healthy instrument received the whole file in one complete session, and the vanishing
    // one really hung up.
    EXPECT_EQ(instruments[0]->sessions().at(0).stream.size(), fileSize);
    EXPECT_TRUE(instruments[0]->sessions().at(0).complete);
    EXPECT_TRUE(instruments[2]->hungUp());
    // The vanished line is gone for good; the others are free again.
    for (std::size_t i : {0, 1, 3}) expectPortFree(ports[i]);
}

// An instrument side that stops taking bytes, line still up, as a wedged
// adapter does: far more firmware than a pseudo-terminal holds, so the
// tool's writes stall. Alone and beside a healthy port, the stalled run
// ends with the stream's write failure and the summary comes.
TEST_F(ParallelCliTest, LineThatStopsTakingBytesEndsItsRunAndTheOthersFinish) {
    // 400000 bytes, far more than the pseudo-terminal holds once the instrument stops reading
    // after 1000.
    writeFirmware(400000);
    sim::Script wedged;
    wedged.stopReadingAfterStreamBytes = 1000;
    const std::string failure = "Com Write Error: *.Bin File Transmit";
    {
        // Scoped so this instrument is gone before the side-by-side part starts.
        sim::SimulatedInstrument alone(wedged);
        // With a single port and no prepare step, the failure goes to standard error without a
        // port prefix.
        const Outcome outcome = runCli({"firmware", "--port", alone.devicePath(), firmware_});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(contains(outcome.err, failure)) << outcome.err;
        expectPortFree(alone.devicePath());
    }

    sim::SimulatedInstrument fine;
    sim::SimulatedInstrument stalled(wedged);
    const std::vector<std::string> ports = {fine.devicePath(), stalled.devicePath()};
    const Outcome outcome = runCli(withPorts({"firmware", firmware_}, ports),
                                   {.prepare = errorIntoOutput, .whileRunning = nullptr});
    EXPECT_EQ(outcome.exitCode, 1);
    // Side by side, the stalled port's failure line carries its port prefix, and the healthy port
    // still counts in the summary.
    EXPECT_TRUE(contains(outcome.out, "[" + ports[1] + "] " + failure)) << outcome.out;
    EXPECT_TRUE(contains(outcome.out, "1 of 2 ports upgraded.")) << outcome.out;
    EXPECT_EQ(fine.sessions().at(0).stream.size(), 400000u);
    // The stalled instrument got only part of the stream, while the healthy one got all of it.
    EXPECT_LT(stalled.sessions().at(0).stream.size(), 400000u);
    for (const std::string& port : ports) expectPortFree(port);
}

TEST_F(ParallelCliTest, LanguagePacksOfDifferentVersionsArriveByteExact) {
    // Version 101 appears twice, so two ports receive the same pack.
    const int versions[] = {100, 101, 102, 101};
    std::vector<std::unique_ptr<sim::SimulatedInstrument>> instruments;
    std::vector<std::string> ports;
    for (const int version : versions) {
        sim::Script script;
        script.packVersion = version;
        instruments.push_back(std::make_unique<sim::SimulatedInstrument>(script));
        ports.push_back(instruments.back()->devicePath());
    }
    // Nothing here redirects standard error, so it is checked on its own and must stay empty.
    const Outcome outcome = runCli(withPorts({"language", "--language", "zh"}, ports));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(contains(outcome.out, "4 of 4 ports upgraded.")) << outcome.out;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(versions[i]);
        LanguagePackImage image;
        // Builds the pack each instrument should receive for its version; the test stops if
        // building it is refused.
        ASSERT_FALSE(assembleLanguagePack(0, static_cast<std::uint32_t>(versions[i]), image).refusal);
        const auto sessions = instruments[i]->sessions();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_TRUE(sessions[0].complete);
        // The four-iterator form of std::equal also compares lengths, so the stream must match the
        // image byte for byte with nothing extra.
        EXPECT_TRUE(std::equal(image.bytes().begin(), image.bytes().end(),
                               sessions[0].stream.begin(), sessions[0].stream.end()));
        // The newline after Ok! checks that the port's line ends right there.
        EXPECT_TRUE(contains(outcome.out, "[" + ports[i] + "] Program Flash Ok!\n"));
    }
}

TEST_F(ParallelCliTest, PortsThatCannotRunSideBySideAreRefusedBeforeAnyOpens) {
    sim::SimulatedInstrument first;
    sim::SimulatedInstrument second;
    const std::string link = ::testing::TempDir() + "parallel-link-" + std::to_string(::getpid());
    // A second name for the first device, which the tool must recognise as the same port.
    std::filesystem::create_symlink(first.devicePath(), link);
    ::setenv("OTDR_UPGRADE_COM2", first.devicePath().c_str(), 1);
    // 33 copies of one path: the expected error gives the count, so the limit of 32 is checked
    // before duplicates are.
    const std::vector<std::string> tooMany(33, second.devicePath());
    struct Case {
        std::vector<std::string> ports;
        std::string err;
    };
    const Case cases[] = {
        {{first.devicePath(), second.devicePath(), first.devicePath()},
         "Error: " + first.devicePath() + " is given twice; give each port once.\n"},
        {{second.devicePath(), "COM2", first.devicePath()},
         "Error: COM2 and " + first.devicePath() + " are the same port; give each port once.\n"},
        {{first.devicePath(), link},
         "Error: " + first.devicePath() + " and " + link + " are the same port; give each port once.\n"},
        {tooMany, "Error: 33 ports given; at most 32 can be upgraded at once.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        // Both commands must refuse the same lists; the firmware file does not exist, so getting
        // the port error with exit code 2 shows the ports are checked before the file is read.
        for (const char* command : {"firmware", "language"}) {
            const auto args = std::string(command) == "firmware"
                                  ? withPorts({"firmware", "/nonexistent.bin"}, c.ports)
                                  : withPorts({"language", "--language", "es"}, c.ports);
            const Outcome outcome = runCli(args);
            // Exit code 2 marks a refused command line, apart from the 1 of a failed run.
            EXPECT_EQ(outcome.exitCode, 2);
            EXPECT_EQ(outcome.err, c.err);
            EXPECT_EQ(outcome.out, "");
        }
    }
    // A list in one --port counts the same.
    const Outcome listed = runCli({"language", "--port", first.devicePath() + "," + link,
                                   "--language", "es"});
    EXPECT_EQ(listed.exitCode, 2);
    // Across all the refused runs, neither instrument received a byte.
    EXPECT_TRUE(first.received().empty());
    EXPECT_TRUE(second.received().empty());
    ::unsetenv("OTDR_UPGRADE_COM2");
    std::filesystem::remove(link);
}

TEST_F(ParallelCliTest, UnreadableFileFailsOnceAndTouchesNoPort) {
    sim::SimulatedInstrument first;
    sim::SimulatedInstrument second;
    // The file error comes once, without any port prefix, and exits 1.
    const Outcome outcome = runCli(
        withPorts({"firmware", "/nonexistent.bin"}, {first.devicePath(), second.devicePath()}));
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "Error: File read error!\nHint: /nonexistent.bin does not exist.\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(first.received().empty());
    EXPECT_TRUE(second.received().empty());
}

// A port that cannot be opened ends its own run only.
TEST_F(ParallelCliTest, PortThatCannotBeOpenedDoesNotStopTheOthers) {
    sim::SimulatedInstrument instrument;
    // The missing device's error carries its prefix, while the other port's run goes on to Program
    // Flash Ok.
    const Outcome outcome =
        runCli(withPorts({"firmware", firmware_}, {"/nonexistent/tty", instrument.devicePath()}));
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(contains(outcome.err, "[/nonexistent/tty] Error: Com Port Init Error!\n"
                                      "[/nonexistent/tty] Hint: /nonexistent/tty does not exist"))
        << outcome.err;
    EXPECT_TRUE(contains(outcome.out, "[" + instrument.devicePath() + "] Program Flash Ok!"));
    EXPECT_TRUE(instrument.sessions().at(0).complete);
}

// The terminal that standard error goes to in the child.
std::string terminalPath;

// Runs in the child; it takes no arguments, so terminalPath must be set before runCli. O_NOCTTY
// keeps the terminal from becoming the child's controlling terminal.
void errorOnTerminal() {
    const int terminal = ::open(terminalPath.c_str(), O_RDWR | O_NOCTTY);
    ::dup2(terminal, STDERR_FILENO);
}

TEST_F(ParallelCliTest, OnATerminalEachPortHasARowRedrawnInPlace) {
    testing::PtyPair terminal;
    ASSERT_GE(terminal.master, 0);
    // 24 rows by 60 columns; every drawn row is later required to stay under 60 characters.
    const winsize size{24, 60, 0, 0};
    ::ioctl(terminal.master, TIOCSWINSZ, &size);
    terminalPath = terminal.path;
    std::string shown;
    // Shared with the reader thread to tell it the run is over.
    std::atomic<bool> done{false};
    // Drains the master side so the tool's writes to the terminal do not fill its buffer and
    // block.
    std::thread reader([&] {
        for (;;) {
            pollfd pfd{terminal.master, POLLIN, 0};
            // A 50 ms poll timeout lets the thread notice done; it returns only when no data
            // arrived in that wait, so output already buffered is read first. A read error or end
            // of file also ends it.
            if (::poll(&pfd, 1, 50) <= 0) {
                if (done) return;
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(terminal.master, buffer, sizeof buffer);
            if (n <= 0) return;
            shown.append(buffer, static_cast<std::size_t>(n));
        }
    });
    sim::Script paced;
    paced.pacedAtLineRate = true;
    sim::Script refusing;
    // The second instrument answers all 0xFF, and its run is expected to end with a read error.
    refusing.echo = sim::EchoFault::AllFF;
    sim::SimulatedInstrument first(paced);
    sim::SimulatedInstrument second(refusing);
    const Outcome outcome =
        runCli(withPorts({"firmware", firmware_}, {first.devicePath(), second.devicePath()}),
               {.prepare = errorOnTerminal, .whileRunning = nullptr});
    // shown is read only after the join, so the main thread and the reader never touch it at the
    // same time.
    done = true;
    reader.join();
    EXPECT_EQ(outcome.exitCode, 1);

    // The tty turns each line feed into CR LF.
    std::erase(shown, '\r');
    // Port column width is the longer device path plus two spaces.
    const std::size_t width = std::max(first.devicePath().size(), second.devicePath().size()) + 2;
    const auto row = [&](std::string port, const std::string& end) {
        port.resize(width, ' ');
        // Pads the port to the column width, adds the text, and cuts to 59 characters, one less
        // than the terminal is wide.
        return (port + end).substr(0, 59);
    };
    // Two rows, drawn again in place from two lines up.
    EXPECT_TRUE(contains(shown, "\033[2A")) << shown;
    // A pseudo-terminal takes the whole stream at once, so the bar may show
    // only the flash phase.
    EXPECT_TRUE(contains(shown, row(first.devicePath(), "Sending  [")) ||
                contains(shown, row(first.devicePath(), "Flashing [")))
        << shown;
    EXPECT_TRUE(contains(shown, "[" + second.devicePath() +
                                    "] Com Port Read Error: Read File Size From Vantrex!\n"));
    // The last drawing stays: each port's end, no row wider than the terminal.
    std::string lastDrawing = shown.substr(shown.rfind("\033[2A") + 4);
    for (std::size_t at; (at = lastDrawing.find("\033[J")) != std::string::npos;) {
        lastDrawing.erase(at, 3);
    }
    const std::vector<std::string> rows = lines(lastDrawing);
    ASSERT_GE(rows.size(), 2u) << shown;
    // The last two rows hold each port's final state, in port order.
    EXPECT_EQ(rows[rows.size() - 2].find(row(first.devicePath(), "Program Flash Ok!")), 0u)
        << rows[rows.size() - 2];
    EXPECT_EQ(rows.back().find(row(second.devicePath(),
                                   "Com Port Read Error: Read File Size From Vantrex!")),
              0u)
        << rows.back();
    for (const std::string& text : rows) EXPECT_LT(text.size(), 60u) << text;
    // The summary goes to standard output, apart from the redrawn rows on the terminal.
    EXPECT_TRUE(contains(outcome.out, "1 of 2 ports upgraded."));
}

// The line is built in a signal handler from a fixed table: however long
// and many the names, it stays in its buffer and keeps its end.
TEST(PortsMidRun, InterruptLineNamesTheRunsGoingOnAndAlwaysEnds) {
    // A null buffer of size 0 yields length 0.
    EXPECT_EQ(parallelInterruptLine(nullptr, 0), 0u);  // no parallel runs named
    const std::string ending =
        ". The ports are closed; run the upgrade again on them before using the instruments.\n";
    const RunsSideBySide sideBySide;
    char line[kInterruptLineBytes];
    std::size_t length = 0;
    {
        // COM3 is registered before COM1, yet the line lists COM1 first, so names follow the first
        // constructor argument, not creation order.
        const RunTableRow third(2, "COM3");
        const RunTableRow first(0, "COM1");
        length = parallelInterruptLine(line, sizeof line);
        EXPECT_EQ(std::string(line, length),
                  "\nInterrupted: Upgrade stopped by the user on COM1, COM3" + ending);
    }
    // Once both rows are destroyed at the end of the block, no port is named and the short form is
    // used.
    length = parallelInterruptLine(line, sizeof line);
    EXPECT_EQ(std::string(line, length), "\nInterrupted: Upgrade stopped by the user.\n");

    // Five more names than the port limit, each 300 characters, far beyond any buffer here, so the
    // line must be cut.
    const std::vector<std::string> longNames(kMaxParallelPorts + 5, std::string(300, 'x'));
    std::vector<std::unique_ptr<RunTableRow>> rows;
    for (std::size_t i = 0; i < longNames.size(); ++i) {
        rows.push_back(std::make_unique<RunTableRow>(i, longNames[i]));
    }
    // Checked at the full buffer size and at a much smaller 200.
    for (const std::size_t size : {kInterruptLineBytes, std::size_t{200}}) {
        // 16 guard bytes past the size given; the byte at size must still be '#', proving nothing
        // was written beyond it.
        std::vector<char> buffer(size + 16, '#');
        length = parallelInterruptLine(buffer.data(), size);
        EXPECT_LE(length, size);
        // However the names are cut, the fixed ending must survive whole.
        EXPECT_TRUE(std::string(buffer.data(), length).ends_with(ending));
        EXPECT_EQ(buffer[size], '#');
    }
}

TEST_F(ParallelCliTest, CtrlCClosesEveryPortAndNamesTheRunsItStopped) {
    // Paced at line rate, 65536 bytes take long enough that the runs are still streaming when the
    // interrupt comes.
    writeFirmware(65536);
    sim::Script paced;
    paced.pacedAtLineRate = true;
    std::vector<std::unique_ptr<sim::SimulatedInstrument>> instruments;
    std::vector<std::string> ports;
    for (int i = 0; i < 3; ++i) {
        instruments.push_back(std::make_unique<sim::SimulatedInstrument>(paced));
        ports.push_back(instruments.back()->devicePath());
    }
    const auto allStreaming = [&] {
        return std::all_of(instruments.begin(), instruments.end(),
                           [](const auto& instrument) { return streaming(*instrument); });
    };
    const Outcome outcome =
        runCli(withPorts({"firmware", firmware_}, ports), {.whileRunning = [&](pid_t program) {
                   // Waits up to 1000 times 10 ms, 10 seconds, for every instrument to be
                   // receiving the stream.
                   for (int i = 0; i < 1000 && !allStreaming(); ++i) {
                       std::this_thread::sleep_for(milliseconds(10));
                   }
                   // Sent while the tool is still writing, so nobody reads it.
                   for (const auto& instrument : instruments) {
                       // Two unread bytes left at each port; expectPortFree later requires no
                       // pending input, so closing after the interrupt must discard them.
                       instrument->inject({0x32, 0x33});
                       EXPECT_TRUE(awaitPendingInput(instrument->devicePath(), 2));
                   }
                   ::kill(program, SIGINT);
               }});
    EXPECT_EQ(outcome.exitCode, 1);
    // The interrupt line names all three ports in port order, and nothing else reaches standard
    // error.
    EXPECT_EQ(outcome.err, "\nInterrupted: Upgrade stopped by the user on " + ports[0] + ", " +
                               ports[1] + ", " + ports[2] +
                               ". The ports are closed; run the upgrade again on them before "
                               "using the instruments.\n")
        << outcome.out;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        // No session completed, and each port is free for the next run.
        EXPECT_FALSE(instruments[i]->sessions().at(0).complete);
        expectPortFree(ports[i]);
    }
}

}  // namespace
}  // namespace otdr
