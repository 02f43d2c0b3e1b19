// --trace with several ports: a folder with one trace per port.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "CliRunner.h"
#include "PosixSerialDriver.h"
#include "SimulatedInstrument.h"
#include "TraceFolder.h"
#include "TraceText.h"
#include "WaitFor.h"

namespace otdr {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Each file name starts from the port's last path part. ':' becomes '_', and so do space, '*', '?'
// and each byte of the two-byte 'é', so "tty é*?" ends in five underscores; a bare "/" gives "_".
// A name that Windows reserves for a device, such as COM3, nul, or lpt1 before an extension, gets
// '_' added, while COM12, com10, aux7 and COM are kept as they are.
TEST(TraceFileNames, EveryPortGetsAFileOfItsOwnThatNoSystemTakesForADevice) {
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{"/dev/ttyUSB0", "/dev/ttyUSB1"}, {"ttyUSB0", "ttyUSB1"}},
        {{"\\\\.\\COM12", "COM3", "com10", "//./COM11"}, {"COM12", "COM3_", "com10", "COM11"}},
        {{"nul", "lpt1.x", "CON.a.b", "aux7", "COM"}, {"nul_", "lpt1_.x", "CON_.a.b", "aux7", "COM"}},
        {{"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0", "/dev/tty é*?", "/"},
         {"pci-0000_00_14.0-usb-0_1_1.0-port0", "tty_____", "_"}},
        // The same last part, in any case: each keeps its place in the list.
        {{"/dev/pts/3", "/tmp/pts/3", "ttyA", "/b/ttya"}, {"3-1", "3-2", "ttyA-3", "ttya-4"}},
        // A name that is another's with its place already.
        {{"/a/x", "/b/x", "x-2"}, {"x-1", "x-2", "x-2-3"}},
        {{"COM1", "COM1_"}, {"COM1_-1", "COM1_-2"}},
    };
    // When names clash, ignoring case, each clashing name gets -N, where N is its 1-based place in
    // the list. A result that then equals another port's name, such as x-2, is suffixed again and
    // becomes x-2-3.
    for (const auto& [ports, stems] : cases) {
        SCOPED_TRACE(ports.front());
        std::vector<std::string> expected;
        for (const std::string& stem : stems) expected.push_back(stem + ".trace.txt");
        EXPECT_EQ(traceFileNames(ports), expected);
    }
}

TEST(TraceFileNames, GoInTheFolderAsGiven) {
    const std::vector<std::string> ports = {"/dev/ttyUSB0", "COM2"};
    const std::vector<std::string> inFolder = {"traces/ttyUSB0.trace.txt", "traces/COM2_.trace.txt"};
    // tracePathsIn joins each file name onto the folder and adds no second '/' when the folder
    // already ends in one, so "/" gives "/ttyUSB0.trace.txt".
    EXPECT_EQ(tracePathsIn("traces", ports), inFolder);
    EXPECT_EQ(tracePathsIn("traces/", ports), inFolder);
    EXPECT_EQ(tracePathsIn("/", ports)[0], "/ttyUSB0.trace.txt");
}

// Joins the ports with commas, the form a single --port argument takes for several ports.
std::string listOf(const std::vector<std::string>& ports) {
    std::string list;
    for (const std::string& port : ports) list += (list.empty() ? "" : ",") + port;
    return list;
}

// The trace as a run writes it, without the command line that started it.
std::string withoutCommandLine(const std::string& trace) {
    // Removes everything from "command line: " through the end of that line, because a combined
    // run's command line differs from that of each single run.
    const std::size_t start = trace.find("command line: ");
    if (start == std::string::npos) return trace;
    return trace.substr(0, start) + trace.substr(trace.find('\n', start) + 1);
}

// Names of the entries directly in the folder, without going into subfolders.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Nothing came to the instrument, and its port opens.
void expectUntouched(const sim::SimulatedInstrument& instrument) {
    EXPECT_TRUE(instrument.received().empty());
    // A new driver can still open the port, so the run left nothing holding it.
    PosixSerialDriver driver;
    EXPECT_TRUE(driver.open(instrument.devicePath()));
}

class TraceFolderTest : public ::testing::Test {
  protected:
    // Each process works in its own folder under the test temp dir, cleared of leftovers first.
    // The ports subfolder holds the symlinks that the tests name, and the firmware is 9000 bytes
    // in which byte i is i*11 cut to 8 bits.
    void SetUp() override {
        folder_ = ::testing::TempDir() + "trace-folder-" + std::to_string(::getpid());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "ports");
        firmware_ = (folder_ / "firmware.bin").string();
        std::string content(9000, '\0');
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 11);
        std::ofstream(firmware_, std::ios::binary) << content;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A port under a name of the test's choosing; the name is taken from
    // any instrument that had it before.
    std::string linked(const sim::SimulatedInstrument& instrument, const std::string& name) {
        const fs::path link = folder_ / "ports" / name;
        // Removing the link first lets a later instrument take over the name, since create_symlink
        // fails on a path that already exists.
        fs::remove(link);
        fs::create_symlink(instrument.devicePath(), link);
        return link.string();
    }

    Outcome firmwareRun(const std::vector<std::string>& ports, const std::string& trace,
                        const Launch& launch = {}) {
        // All ports go into one comma-separated --port argument, followed by one --trace.
        return runCli({"firmware", "--port", listOf(ports), firmware_, "--trace", trace}, launch);
    }

    fs::path folder_;
    std::string firmware_;
};

// A good run, a refused size and a port that does not exist, each alone and
// then all at once, each time on instruments fresh from the start: each
// port's trace is the one it wrote alone.
TEST_F(TraceFolderTest, EachPortsTraceIsTheOneItsRunWritesAlone) {
    sim::Script refusing;
    // AllFF makes this instrument answer the size with ff bytes, and the hint for that is checked
    // at the end of the test.
    refusing.echo = sim::EchoFault::AllFF;
    const std::string names[] = {"ttyUSB0.trace.txt", "ttyUSB1.trace.txt", "ttyUSB9.trace.txt"};
    // A port path under a folder that does not exist, so the run for it fails at open.
    const std::string missing = (folder_ / "missing" / "ttyUSB9").string();
    std::vector<std::string> alone;
    // Each single run gets new instruments and links made in this pass of the loop. Its trace,
    // with times and command line removed, is kept as the reference.
    for (std::size_t i = 0; i < std::size(names); ++i) {
        sim::SimulatedInstrument fine;
        sim::SimulatedInstrument refused(refusing);
        const std::string ports[] = {linked(fine, "ttyUSB0"), linked(refused, "ttyUSB1"), missing};
        const std::string trace = (folder_ / names[i]).string();
        const Outcome outcome = firmwareRun({ports[i]}, trace);
        // Only the run on the good instrument exits 0.
        EXPECT_EQ(outcome.exitCode, i == 0 ? 0 : 1) << outcome.err;
        alone.push_back(withoutCommandLine(withoutTimes(slurp(trace))));
    }

    // New instruments again, linked under the same names, so the combined run starts from the same
    // state as each single run.
    sim::SimulatedInstrument fine;
    sim::SimulatedInstrument refused(refusing);
    const std::vector<std::string> ports = {linked(fine, "ttyUSB0"), linked(refused, "ttyUSB1"),
                                            missing};

    // Made with the folder above it.
    const fs::path traces = folder_ / "traces" / "today";
    // The trace folder sits two levels below a path that does not exist, so the run must create
    // both levels. One failing port is enough to make the exit code 1.
    const Outcome outcome = firmwareRun(ports, traces.string());
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    // Exactly one file per port, the missing port included, and nothing else.
    EXPECT_EQ(filesIn(traces), std::set<std::string>(std::begin(names), std::end(names)));
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::string trace = withoutTimes(slurp((traces / names[i]).string()));
        // Every file records the combined command line with all three ports, and without that line
        // it must equal the single run's trace.
        EXPECT_NE(trace.find("\ncommand line: " OTDR_CLI_PATH " firmware --port " +
                             listOf(ports) + " "),
                  std::string::npos)
            << trace;
        EXPECT_EQ(withoutCommandLine(trace), alone[i]);
    }
    // The three references differ in the expected ways: a success, a refused size and a device
    // that does not exist.
    EXPECT_TRUE(alone[0].ends_with("\nexit code 0\n"));
    EXPECT_NE(alone[1].find("\nhint: The instrument answered ff ff ff ff"), std::string::npos)
        << alone[1];
    EXPECT_NE(alone[2].find("\nhint: " + ports[2] + " does not exist"), std::string::npos)
        << alone[2];
}

// A folder that cannot be had, or a trace in it that cannot be written:
// refused before any port opens.
TEST_F(TraceFolderTest, AFolderThatTakesNoTraceIsRefusedBeforeAnyPortOpens) {
    sim::SimulatedInstrument first;
    sim::SimulatedInstrument second;
    const std::vector<std::string> ports = {linked(first, "ttyUSB0"), linked(second, "ttyUSB1")};
    const std::string plainFile = (folder_ / "plain.txt").string();
    std::ofstream(plainFile) << "not a folder";
    const fs::path taken = folder_ / "taken";
    // A directory stands where ttyUSB1's trace would go while ttyUSB0's path is free, so the check
    // must cover every port's path and not only the first one.
    fs::create_directories(taken / "ttyUSB1.trace.txt");
    std::vector<std::pair<std::string, std::string>> cases = {
        {plainFile, plainFile + ": Not a directory"},
        {plainFile + "/traces", plainFile + "/traces: Not a directory"},
        {taken.string(), (taken / "ttyUSB1.trace.txt").string() + ": Is a directory"},
    };
    // Root writes into any folder.
    if (::geteuid() != 0) {
        const fs::path readOnly = folder_ / "read-only";
        fs::create_directories(readOnly);
        // Only read and execute for the owner, so creating a trace inside fails with Permission
        // denied.
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
        cases.emplace_back(readOnly.string(),
                           (readOnly / "ttyUSB0.trace.txt").string() + ": Permission denied");
    }
    for (const auto& [place, refusal] : cases) {
        SCOPED_TRACE(place);
        // killedAfter ends the program after 20 s if it is still running, so a hang shows up as a
        // failure instead of a stalled test.
        const Outcome outcome = firmwareRun(ports, place, {.whileRunning = killedAfter(seconds(20))});
        EXPECT_EQ(outcome.exitCode, 1);
        // The refusal names the first path that could not be made or written, followed by the
        // system's reason.
        EXPECT_EQ(outcome.err, "Error: Cannot write trace " + refusal + "\n");
        EXPECT_EQ(outcome.out, "");
    }
    // Neither instrument received a byte, so every case was refused before any port opened.
    expectUntouched(first);
    expectUntouched(second);
}

// "-", a trace that would overwrite the firmware, or one that would be
// another port's device: usage errors, before anything is written.
TEST_F(TraceFolderTest, ATraceFolderOntoTheFirmwareOrAPortIsRefused) {
    sim::SimulatedInstrument first;
    sim::SimulatedInstrument second;
    const fs::path traces = folder_ / "traces";
    const std::vector<std::string> ports = {linked(first, "ttyUSB0"), linked(second, "ttyUSB1")};
    fs::create_directories(folder_ / "firmware-here");
    // A copy of the firmware stands exactly where the second port's trace would land in that
    // folder.
    const std::string firmwareInFolder = (folder_ / "firmware-here" / "ttyUSB1.trace.txt").string();
    fs::copy_file(firmware_, firmwareInFolder);
    // The second port's trace would be the first port.
    const std::string portInFolder = linked(first, "ttyUSB1.trace.txt");
    // Each refusal is a usage error, exit 2. Only the start of standard error, up to "; ", is
    // compared.
    const struct {
        std::vector<std::string> ports;
        std::string firmware;
        std::string trace;
        std::string refusal;
    } cases[] = {
        {ports, firmware_, "-",
         "Error: --trace - is not taken: with several ports the traces go to a folder, one file "
         "per port; name one, such as --trace traces.\n"},
        {ports, firmwareInFolder, (folder_ / "firmware-here").string(),
         "Error: The trace " + firmwareInFolder + " is the firmware file " + firmwareInFolder +
             "; "},
        {{portInFolder, ports[1]}, firmware_, (folder_ / "ports").string(),
         "Error: The trace " + portInFolder + " is the port " + portInFolder + "; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        const Outcome outcome = runCli(
            {"firmware", "--port", listOf(c.ports), c.firmware, "--trace", c.trace});
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.err.rfind(c.refusal, 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    // With several ports, the language command refuses "-" as well.
    const Outcome language = runCli(
        {"language", "--port", listOf(ports), "--language", "es", "--trace", "-"});
    EXPECT_EQ(language.exitCode, 2);
    // The copy in firmware-here is still the firmware byte for byte, and no file named - was made
    // in the working directory.
    EXPECT_EQ(slurp(firmwareInFolder), slurp(firmware_));
    EXPECT_FALSE(fs::exists("-"));
    expectUntouched(first);
    expectUntouched(second);
}

TEST_F(TraceFolderTest, CtrlCEndsEveryPortsTrace) {
    // 65536 bytes streamed at line rate leave enough time to interrupt both ports mid-stream.
    std::ofstream(firmware_, std::ios::binary) << std::string(65536, '\x22');
    sim::Script paced;
    paced.pacedAtLineRate = true;
    sim::SimulatedInstrument first(paced);
    sim::SimulatedInstrument second(paced);
    const std::vector<std::string> ports = {linked(first, "ttyUSB0"), linked(second, "ttyUSB1")};
    const fs::path traces = folder_ / "traces";
    const std::string files[] = {(traces / "ttyUSB0.trace.txt").string(),
                                 (traces / "ttyUSB1.trace.txt").string()};
    // True once both traces show their first 4096-byte summary, so both streams are under way when
    // SIGINT arrives.
    const auto bothStreaming = [&] {
        return std::all_of(std::begin(files), std::end(files), [](const std::string& file) {
            return slurp(file).find("stream: 4096 of") != std::string::npos;
        });
    };
    const auto midStream = [&](pid_t program) {
        // Waits up to 20 s, however slow the machine, before sending SIGINT to the program.
        testing::waitFor(bothStreaming, seconds(20));
        ::kill(program, SIGINT);
    };
    const Outcome outcome = firmwareRun(ports, traces.string(), {.whileRunning = midStream});
    EXPECT_EQ(outcome.exitCode, 1);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string trace = withoutTimes(slurp(file));
        EXPECT_NE(trace.find("stream: 4096 of 65536 bytes written"), std::string::npos) << trace;
        // Each trace stops with the interrupt line and has no outcome line.
        EXPECT_TRUE(trace.ends_with("\ninterrupted by the user: the run ends here, the port is "
                                    "closed with its input discarded, exit code 1\n"))
            << trace;
        EXPECT_EQ(trace.find("outcome:"), std::string::npos);
    }
}

}  // namespace
}  // namespace otdr
