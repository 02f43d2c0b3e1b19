// End-to-end runs of otdr-upgrade-cli.exe under Wine, through the Win32
// serial driver, against the simulated instrument on a pseudo-terminal. This
// program runs natively on Linux: the instrument needs a pseudo-terminal.
//
// Wine opens each COM port through a fixed symbolic link (see
// scripts/wine-run.sh); a test points the link of its port at its instrument.
// Each test process gets a port of its own (OTDR_WINE_COM), so the groups
// can run in parallel.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "JsonLine.h"
#include "LoopbackCable.h"
#include "PtyPair.h"
#include "Sha256.h"
#include "SimulatedInstrument.h"

namespace otdr {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Returns an empty string for an unset variable, so callers test for emptiness rather than null;
// SetUp rejects an empty OTDR_WINE_RUN or OTDR_CLI_EXE before any test body runs.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Everything runCli learns about one run; out and err are the texts with every CR removed, the raw
// fields the bytes as written.
struct CliRun {
    // True only when the process exited on its own before the deadline; a run killed at the
    // deadline or ended by a signal leaves it false and exitCode at -1.
    bool finished = false;
    int exitCode = -1;
    std::string out;
    std::string err;
    // As written, CR LF and binary bytes intact.
    std::string rawOut;
    std::string rawErr;
    // Wall time from the fork to the end of the final drain, Wine's start-up included.
    milliseconds elapsed{0};
    // Wine's start-up can take seconds on a loaded machine; timings of the
    // program itself are taken from these instead.
    std::optional<Clock::time_point> firstError;  // stderr's first bytes came
    std::optional<milliseconds> interruptToExit;  // from Ctrl+C to the exit
};

// Runs the .exe under Wine with a deadline, so a hang fails the test
// instead of stalling the suite. Ctrl+C reaches it (Wine turns SIGINT into
// the console's Ctrl+C) once interruptWhen says so.
CliRun runCli(const std::vector<std::string>& args, seconds limit = seconds(30),
              const std::function<bool()>& interruptWhen = {}) {
    // The Wine launcher script is what gets executed; it receives the .exe path as its first
    // argument, followed by the test's arguments.
    std::vector<std::string> argv = {environment("OTDR_WINE_RUN"), environment("OTDR_CLI_EXE")};
    argv.insert(argv.end(), args.begin(), args.end());

    int outPipe[2];
    int errPipe[2];
    // On a pipe failure the default CliRun comes back unfinished, so the caller's assertion on
    // finished fails instead of the test hanging.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return {};
    const Clock::time_point start = Clock::now();
    const pid_t child = ::fork();
    // In the child: a process group of its own, so that kill(-child) after the deadline reaches
    // everything the launcher started; both outputs onto the pipes; every descriptor above 2
    // closed; exit status 127 if execv fails.
    if (child == 0) {
        ::setpgid(0, 0);
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        // The instrument's end of the pseudo-terminal must not live on in
        // the child, or hanging up the line would not end it.
        ::close_range(3, ~0U, 0);
        // execv wants a null-ended array of mutable char pointers; these point into argv's own
        // strings, which live until execv replaces the process.
        std::vector<char*> pointers;
        for (std::string& arg : argv) pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    CliRun run;
    // Only read after interrupted has turned true.
    Clock::time_point interruptedAt;
    // Both read ends are watched together, so neither pipe fills and blocks the program while the
    // other one is read.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    const auto drain = [&] {
        for (int i = 0; i < 2; ++i) {
            // A negative fd is a closed pipe, which poll skips; zero revents means nothing new on
            // this one.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            // A read of 0 (end of output) or an error closes the end and marks it -1, so it drops
            // out of every later poll and drain.
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    };
    // The program's end is its exit, not the end of its output: Wine's own
    // background programs may hold on to that.
    int status = 0;
    bool exited = false;
    const Clock::time_point deadline = start + limit;
    bool interrupted = false;
    // Each turn waits up to 20 ms for output, then stamps the first error, asks interruptWhen and
    // reaps without blocking; every time taken here is thus good to about 20 ms.
    while (!exited && Clock::now() < deadline) {
        if (::poll(fds, 2, 20) > 0) drain();
        // Stamped once, on the first turn that finds err non-empty.
        if (!run.err.empty() && !run.firstError) run.firstError = Clock::now();
        // interruptWhen is asked every turn until it first says yes; SIGINT then goes once, to the
        // launcher's pid only, not to the group.
        if (interruptWhen && !interrupted && interruptWhen()) {
            ::kill(child, SIGINT);
            interrupted = true;
            interruptedAt = Clock::now();
        }
        // With WNOHANG waitpid returns 0 while the child runs, so exited turns true only on the
        // turn that reaps it.
        exited = ::waitpid(child, &status, WNOHANG) == child;
    }
    // Measured from the SIGINT to the turn that reaped the child, so it can be up to one 20 ms
    // poll late.
    if (exited && interrupted) {
        run.interruptToExit =
            std::chrono::duration_cast<milliseconds>(Clock::now() - interruptedAt);
    }
    // Past the deadline the whole group is killed and reaped, so no Wine process outlives the
    // test; status then shows a signal, not an exit.
    if (!exited) {
        ::kill(-child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    run.elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    // Output still waiting in the pipes after the exit is collected; the loop stops once poll
    // reports nothing or a pass adds no bytes, as when the only ready ends reached their end and
    // were closed.
    while (::poll(fds, 2, 0) > 0) {
        const std::size_t before = run.out.size() + run.err.size();
        drain();
        if (run.out.size() + run.err.size() == before) break;
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) ::close(fd.fd);
    }
    // WIFEXITED is false for a child ended by a signal, so exitCode is -1 after the deadline kill
    // or a crash by signal.
    run.finished = exited && WIFEXITED(status);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Copied before the CR removal below, for checks on exact bytes such as a pack image on
    // standard output or the CR LF of the Ctrl+C message.
    run.rawOut = run.out;
    run.rawErr = run.err;
    // Text written by a Windows program ends its lines with CR LF.
    for (std::string* text : sinks) std::erase(*text, '\r');
    return run;
}

// Maps a Unix path onto Wine's Z: drive, which a default Wine prefix roots at /:
// /tmp/otdr-wine-abc123/fw.bin becomes Z:\tmp\otdr-wine-abc123\fw.bin.
std::string windowsPath(const fs::path& path) {
    std::string text = "Z:" + path.string();
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    return text;
}

// Deterministic bytes: i * 7 + 3 taken mod 256, and since 7 is odd every value appears once in
// each 256 bytes. Index 0 gives 3, index 1 gives 10, index 36 gives 255, index 37 gives 262 mod
// 256 = 6.
std::vector<std::uint8_t> sampleBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// The bytes the instrument must receive for a firmware file: the eight password characters, the
// size as four bytes with the most significant first, then the file itself. A 20000-byte file
// sends 00 00 4e 20 as its size, 20012 bytes in all.
std::vector<std::uint8_t> firmwareWire(const std::vector<std::uint8_t>& file) {
    const std::string password = "mivokart";
    std::vector<std::uint8_t> wire(password.begin(), password.end());
    const auto size = static_cast<std::uint32_t>(file.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        wire.push_back(static_cast<std::uint8_t>(size >> shift));
    }
    wire.insert(wire.end(), file.begin(), file.end());
    return wire;
}

// One line of the golden table: a language code, a pack version and the hex SHA-256 of the
// 65536-byte image built for them.
struct GoldenPack {
    std::string language;
    int version;
    std::string sha256;
};

std::vector<GoldenPack> goldenPacks() {
    std::vector<GoldenPack> packs;
    // Blank lines and lines starting with '#' are skipped, and the fields are split on white
    // space; an unreadable table yields no packs, which the count check in
    // PackImagesEqualTheGoldenTable catches.
    std::ifstream in(OTDR_GOLDEN_PACKS);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        GoldenPack pack;
        std::istringstream fields(line);
        fields >> pack.language >> pack.version >> pack.sha256;
        packs.push_back(pack);
    }
    return packs;
}

// Reads the whole table again on every call and returns the digest of the first matching pair, or
// an empty string when no pair matches.
std::string goldenSha256(const std::string& language, int version) {
    for (const GoldenPack& pack : goldenPacks()) {
        if (pack.language == language && pack.version == version) return pack.sha256;
    }
    return "";
}

class WineCliTest : public ::testing::Test {
  protected:
    // Each test gets a fresh private folder from mkdtemp, which replaces the six X's with a unique
    // name; TearDown removes it with all it holds and ignores any error.
    void SetUp() override {
        ASSERT_FALSE(environment("OTDR_WINE_RUN").empty());
        ASSERT_FALSE(environment("OTDR_CLI_EXE").empty());
        char pattern[] = "/tmp/otdr-wine-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }

    void TearDown() override {
        std::error_code error;
        fs::remove_all(folder_, error);
    }

    // OTDR_WINE_COM gives each test process a port of its own; without it COM1 is used.
    static std::string port() {
        const std::string name = environment("OTDR_WINE_COM");
        return name.empty() ? "COM1" : name;
    }

    // Where Wine finds the device of a COM port.
    static fs::path portLink(const std::string& name) {
        // The launcher knows where the prefix keeps the link for a COM name. Only the first line
        // of its answer is used, with its newline removed, and a failed popen leaves the path
        // empty.
        const std::string command = environment("OTDR_WINE_RUN") + " --port-link " + name;
        std::string path;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char line[4096];
            if (std::fgets(line, sizeof line, pipe)) path = line;
            ::pclose(pipe);
        }
        while (!path.empty() && path.back() == '\n') path.pop_back();
        return path;
    }

    static void pointPortAt(const std::string& name, const fs::path& device) {
        // An empty answer means the link is unknown, which fails the test at once.
        const fs::path link = portLink(name);
        ASSERT_FALSE(link.empty());
        fs::create_directories(link.parent_path());
        std::error_code error;
        // Any earlier link is removed first, because create_symlink throws when the name exists;
        // errors of the removal, such as there being no link yet, are ignored.
        fs::remove(link, error);
        fs::create_symlink(device, link);
    }

    fs::path writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        // u8path reads the name as UTF-8, so names like 固件 v1.60.bin reach the disk as written; an
        // existing file is truncated and rewritten in place, through any hard link it has.
        const fs::path path = folder_ / fs::u8path(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // The test's private folder; every file a test makes goes here and is removed with it.
    fs::path folder_;
};

// A file name outside every single-byte code page shows that the arguments
// and the file open go through UTF-8 and UTF-16 intact.
TEST_F(WineCliTest, FirmwareUpgradeArrivesByteExact) {
    // 20000 bytes, so firmwareWire expects 20012 bytes on the line.
    const auto firmware = sampleBytes(20000);
    const fs::path file = writeFile("固件 v1.60.bin", firmware);
    sim::SimulatedInstrument instrument;
    pointPortAt(port(), instrument.devicePath());

    const CliRun run = runCli({"firmware", "--port", port(), windowsPath(file)});
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Program Flash Ok!      File Size: 20000 bytes"), std::string::npos)
        << run.out;
    // Byte-exact: password, size and file, with nothing before or after them.
    EXPECT_EQ(instrument.received(), firmwareWire(firmware));
}

// Wine carries the record's flow-control fields over to the tty's termios,
// so the line shows what the tool asked for while the port is open.
TEST_F(WineCliTest, FirmwareRunTurnsOffFlowControlLeftOnThePort) {
    const fs::path file = writeFile("firmware.bin", sampleBytes(2000));
    sim::Script script;
    // The second report comes 2000 ms after the first, which keeps the port open long enough for
    // the check below to catch its settings mid-flash.
    script.progress = {{50, milliseconds(0)}, {100, milliseconds(2000)}};
    sim::SimulatedInstrument instrument(script);
    pointPortAt(port(), instrument.devicePath());
    // The test opens the line itself, beside the instrument, to set the flow control the tool must
    // clear and later to read the settings in force.
    const int line = ::open(instrument.devicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(line, 0);
    termios left{};
    ASSERT_EQ(::tcgetattr(line, &left), 0);
    left.c_cflag |= CRTSCTS;
    left.c_iflag |= IXON | IXOFF;
    ASSERT_EQ(::tcsetattr(line, TCSANOW, &left), 0);

    std::optional<termios> whileOpen;
    const CliRun run =
        runCli({"firmware", "--port", port(), windowsPath(file)}, seconds(30), [&] {
            // Called on each of runCli's 20 ms turns; it records the settings once, the first time
            // the first report is complete, and never asks for an interrupt.
            const auto reports = instrument.reports();
            if (!whileOpen && !reports.empty() && reports.front().complete) {
                termios now{};
                if (::tcgetattr(line, &now) == 0) whileOpen = now;
            }
            return false;
        });
    ::close(line);
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(whileOpen) << "the flash phase was never seen";
    // Both hardware and software flow control must be off while the tool holds the port.
    EXPECT_EQ(whileOpen->c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(whileOpen->c_iflag & (IXON | IXOFF), 0u);
}

// Only a file on disk is firmware; a device would block the read or feed it
// endless bytes. An empty file would leave an instrument that erases first
// with nothing. The command line says which file and why.
TEST_F(WineCliTest, FirmwareThatIsNoFileIsRefusedBeforeThePortOpens) {
    sim::SimulatedInstrument instrument;
    pointPortAt(port(), instrument.devicePath());
    // An empty file written for the run; missing.bin is never created.
    const std::string empty = windowsPath(writeFile("empty.bin", {}));
    const std::string missing = windowsPath(folder_ / "missing.bin");
    struct Case {
        std::string path;
        std::string hint;
    };
    // Each case pairs a path given to the tool with the hint that must follow the fixed error
    // line; CON and NUL are Windows device names, not files in the folder.
    const Case cases[] = {
        {windowsPath(folder_),
         windowsPath(folder_) + " is a folder; name the firmware file in it."},
        {missing, missing + " does not exist."},
        {empty, empty + " is empty (0 bytes); a firmware file holds the instrument's program."},
        {"CON", "CON is not a regular file (a device, a FIFO or a socket)."},
        {"NUL", "NUL is not a regular file (a device, a FIFO or a socket)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CliRun run = runCli({"firmware", "--port", port(), c.path}, seconds(20));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "Error: File read error!\nHint: " + c.hint + "\n");
    }
    // Five refused runs and not one byte on the line: every refusal came before the port was used.
    EXPECT_TRUE(instrument.received().empty());
}

// A byte that arrives while the tool streams is not the flash report: a 100
// must not end the run as a success, nor a byte above 100 fail a good one.
TEST_F(WineCliTest, ByteDuringTheStreamDoesNotDecideTheFlashOutcome) {
    // Long enough that the tool is still writing once the byte is in; the
    // language pack is too.
    const std::string file =
        windowsPath(writeFile("firmware.bin", sampleBytes(testing::kStreamBeyondPtyBuffers)));
    // The message a failed flash run must print first; its hint follows.
    const std::string timeout =
        "Write Chip Progress: Write Chip Progress Information Read Timeout !\n";
    struct Case {
        std::vector<std::string> args;
        std::uint8_t noise;
        std::uint8_t report;
        int exitCode;
        std::string err;
    };
    // Each case has a byte the instrument sends during the stream, the one flash report it sends
    // after it, and the outcome that must follow. A stray 0x64 must not let a report of 5 pass,
    // and a stray 200 must not fail a report of 100.
    const Case cases[] = {
        {{"firmware", file}, 0x64, 5, 1, timeout},
        {{"language", "--language", "es"}, 0x64, 5, 1, timeout},
        {{"language", "--language", "es"}, 200, 100, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + std::to_string(c.noise));
        sim::Script script;
        script.noiseDuringStream = {c.noise};
        script.progress = {{c.report}};
        sim::SimulatedInstrument instrument(script);
        pointPortAt(port(), instrument.devicePath());
        std::vector<std::string> args = c.args;
        // The port goes right after the subcommand, where the tool expects its options.
        args.insert(args.begin() + 1, {"--port", port()});
        const CliRun run = runCli(args);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // A failure's message is followed by its hint.
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        // The accepted-size hint must appear exactly when a failure is expected, that is, when
        // c.err is non-empty.
        EXPECT_EQ(run.err.find("\nHint: The instrument accepted the size") == std::string::npos,
                  c.err.empty())
            << run.err;
    }
}

TEST_F(WineCliTest, PortsFromCom10UpOpenInTheDeviceNamespace) {
    const auto firmware = sampleBytes(300);
    const fs::path file = writeFile("small.bin", firmware);
    sim::SimulatedInstrument instrument;
    // COM12 of the prefix is pointed at this instrument, whatever OTDR_WINE_COM says.
    pointPortAt("COM12", instrument.devicePath());

    const CliRun run = runCli({"firmware", "--port", "COM12", windowsPath(file)});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(instrument.received(), firmwareWire(firmware));
}

// The prefix maps COM5 and COM12, which Wine then registers as present.
TEST_F(WineCliTest, PortsListsTheRegisteredPortsOnePerLine) {
    const CliRun run = runCli({"ports"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::size_t present = run.out.find("Serial devices present:\n");
    ASSERT_NE(present, std::string::npos) << run.out;
    // Searched from the heading on, with the two leading spaces and both line ends, so a name
    // inside another line does not count.
    const std::size_t com5 = run.out.find("\n  COM5\n", present);
    EXPECT_NE(com5, std::string::npos) << run.out;
    // COM5 before COM12 is numeric order; a sort by text would put COM12 first.
    EXPECT_LT(com5, run.out.find("\n  COM12\n", present)) << run.out;
}

TEST_F(WineCliTest, LanguageUpgradesArriveByteExact) {
    struct Case {
        std::string language;
        int version;
    };
    // Chinese with its 16x16 glyphs on the oldest layout; a single-byte
    // Cyrillic pack on the newest.
    for (const Case& c : {Case{"zh", 100}, Case{"ru", 102}}) {
        SCOPED_TRACE(c.language);
        sim::Script script;
        // The pack version the instrument reports picks the image the tool must build.
        script.packVersion = c.version;
        sim::SimulatedInstrument instrument(script);
        pointPortAt(port(), instrument.devicePath());

        const CliRun run = runCli({"language", "--port", port(), "--language", c.language});
        ASSERT_TRUE(run.finished) << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("Program Flash Ok!"), std::string::npos) << run.out;

        // The handshake the language run must send first: eight characters and four fixed bytes,
        // twelve in all.
        const std::vector<std::uint8_t> handshake = {'t', 'a', 'r', 'v', 'e', 'l',
                                                     'o', '3', 0,   1,   0,   0};
        const auto received = instrument.received();
        // Twelve handshake bytes and one 65536-byte image, nothing more.
        ASSERT_EQ(received.size(), handshake.size() + 65536);
        EXPECT_TRUE(std::equal(handshake.begin(), handshake.end(), received.begin()));
        const auto sessions = instrument.sessions();
        ASSERT_EQ(sessions.size(), 1u);
        // The streamed image must hash to the golden table's entry for this language and version.
        EXPECT_EQ(testing::sha256Hex(sessions[0].stream), goldenSha256(c.language, c.version));
    }
}

// The size echo is a 4-byte read in the firmware profile: 2,000 ms per byte
// plus 1,000 ms, timed from the size's arrival to the error's. Both are seen
// by polling every 20 ms.
TEST_F(WineCliTest, SilentInstrumentAtTheSizeEchoEndsTheRunAfterNineSeconds) {
    const fs::path file = writeFile("firmware.bin", sampleBytes(100));
    sim::Script script;
    script.echo = sim::EchoFault::Silent;
    sim::SimulatedInstrument instrument(script);
    pointPortAt(port(), instrument.devicePath());

    std::optional<Clock::time_point> sizeArrived;
    // Stamps the moment the instrument holds 12 bytes, the password and the size.
    const auto noteSize = [&] {
        if (!sizeArrived && instrument.received().size() >= 12) sizeArrived = Clock::now();
        return false;  // never interrupts
    };
    const CliRun run =
        runCli({"firmware", "--port", port(), windowsPath(file)}, seconds(30), noteSize);
    ASSERT_TRUE(run.finished) << "no end after " << run.elapsed.count() << " ms";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("Com Port Read Error: Read File Size From Vantrex!\nHint: No byte at "
                            "all came back",
                            0),
              0u)
        << run.err;
    ASSERT_TRUE(sizeArrived && run.firstError);
    // From the size's arrival to the error's first byte. The tool waits 4 × 2000 + 1000 = 9000 ms;
    // both stamps come from 20 ms polls, hence 50 ms of slack below and room above for Wine.
    const auto waited = std::chrono::duration_cast<milliseconds>(*run.firstError - *sizeArrived);
    std::cout << "silent size echo: error " << waited.count() << " ms after the size\n";
    EXPECT_GE(waited, milliseconds(9000 - 50));
    EXPECT_LT(waited, milliseconds(10500));
    // A silent echo must stop the tool before any firmware byte is streamed.
    EXPECT_TRUE(instrument.sessions().at(0).stream.empty());
}

TEST_F(WineCliTest, CtrlCEndsARunAtOnce) {
    const fs::path file = writeFile("firmware.bin", sampleBytes(100));
    sim::Script script;
    script.echo = sim::EchoFault::Silent;
    sim::SimulatedInstrument instrument(script);
    pointPortAt(port(), instrument.devicePath());

    // Interrupted while waiting for the size echo, which would take 9 s.
    const CliRun run = runCli({"firmware", "--port", port(), windowsPath(file)}, seconds(20),
                              [&] { return instrument.received().size() >= 12; });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    // rawErr keeps the CR LF pairs, so the message must start on a fresh line and end with one.
    EXPECT_EQ(run.rawErr,
              "\r\nInterrupted: Upgrade stopped by the user. The port is closed; run the upgrade "
              "again before using the instrument.\r\n");
    ASSERT_TRUE(run.interruptToExit);
    // Taken at 20 ms resolution from the SIGINT to the reaped exit; 3 s is far less than the 9 s
    // the echo wait would take.
    EXPECT_LT(*run.interruptToExit, milliseconds(3000));
}

TEST_F(WineCliTest, VanishedLineMidStreamEndsTheRunAtOnce) {
    const fs::path file = writeFile("firmware.bin", sampleBytes(testing::kStreamBeyondPtyBuffers));
    sim::Script script;
    // The file is longer than the pseudo-terminal can buffer, so the tool is still writing when
    // the line goes after 1500 streamed bytes.
    script.hangUpAfterStreamBytes = 1500;
    sim::SimulatedInstrument instrument(script);
    pointPortAt(port(), instrument.devicePath());

    const CliRun run = runCli({"firmware", "--port", port(), windowsPath(file)}, seconds(20));
    ASSERT_TRUE(run.finished) << "no end after " << run.elapsed.count() << " ms";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("Com Write Error: *.Bin File Transmit\nHint: The port refused a write "
                            "after ",
                            0),
              0u)
        << run.err;
    // Confirms that the line really went, so the failure came from the hang-up.
    EXPECT_TRUE(instrument.hungUp());
}

// An instrument side that stops taking bytes, line still up: Wine bounds
// the stalled write by the write time-outs of COMMTIMEOUTS.
TEST_F(WineCliTest, StalledLineEndsTheRunWithTheWriteFailure) {
    const fs::path file = writeFile("firmware.bin", sampleBytes(400000));
    sim::Script script;
    // The instrument stops reading after 1000 streamed bytes with the line still up; the 60 s
    // limit leaves room for Wine's bound on the stalled write.
    script.stopReadingAfterStreamBytes = 1000;
    sim::SimulatedInstrument instrument(script);
    pointPortAt(port(), instrument.devicePath());

    const CliRun run = runCli({"firmware", "--port", port(), windowsPath(file)}, seconds(60));
    ASSERT_TRUE(run.finished) << "no end after " << run.elapsed.count() << " ms";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("Com Write Error: *.Bin File Transmit\n", 0), 0u) << run.err;
    // Fewer than all the bytes arrived, so the run ended on the stall and not after a complete
    // stream.
    EXPECT_LT(instrument.received().size(), 400000u);
}

// Wine's serial driver always accepts the queue sizes, always reports total
// time-outs and always takes the time-outs, so the failures of SetupComm,
// GetCommProperties, the PCF_TOTALTIMEOUTS bit and SetCommTimeouts are covered
// against the fake driver only. A busy port cannot be shown here either: Wine
// does not open COM ports exclusively.
TEST_F(WineCliTest, OpenFailuresEndTheRunWithTheirMessages) {
    // Shared end of the not-a-port hint, which follows the port's name.
    const std::string kNotAPort =
        " is not a serial port; 'otdr-upgrade-cli ports' lists the serial devices present.\n";
    const fs::path file = writeFile("firmware.bin", sampleBytes(10));
    struct Case {
        const char* name;
        fs::path device;
        std::string firmwareErr;
        std::string languageErr;
    };
    // Each case points the port's link at a device and gives the exact standard error of a
    // firmware run and of a language run; the two commands word the same failure differently.
    const Case cases[] = {
        // CreateFileA refuses a folder with "access denied", as Windows
        // answers for a port that another program holds; the hint tells them
        // apart.
        {"no device", folder_, "Error: Com Port Init Error!\nHint: " + port() + kNotAPort,
         "Com Initialization: Com Open Error\nHint: " + port() + kNotAPort},
        // Opens, but GetCommState finds no serial line.
        {"not a serial line", "/dev/null",
         "Com Initialization: Com Communication Parameter Set Error\nError: Com Port Init Error!\n",
         "Com Initialization: Com Communication Parameter Set Error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointPortAt(port(), c.device);
        // Both commands run against the same link, firmware first.
        const CliRun firmware = runCli({"firmware", "--port", port(), windowsPath(file)});
        ASSERT_TRUE(firmware.finished);
        EXPECT_EQ(firmware.exitCode, 1);
        EXPECT_EQ(firmware.err, c.firmwareErr);
        const CliRun language = runCli({"language", "--port", port(), "--language", "zh"});
        ASSERT_TRUE(language.finished);
        EXPECT_EQ(language.exitCode, 1);
        EXPECT_EQ(language.err, c.languageErr);
    }

    // A folder named directly as the port gets the same hint as a COM link pointing at one.
    const CliRun folder = runCli({"firmware", "--port", windowsPath(folder_), windowsPath(file)});
    ASSERT_TRUE(folder.finished);
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(folder.err, "Error: Com Port Init Error!\nHint: " + windowsPath(folder_) + kNotAPort);
}

// A COM name with no port behind it gets the worker's message and one line
// that says so; COM31 is beyond the names Wine is given here.
TEST_F(WineCliTest, MissingPortIsNamedAfterTheMessage) {
    // No link is made for COM31, so Wine finds no device behind it.
    const CliRun run = runCli({"language", "--port", "COM31", "--language", "zh"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "Com Initialization: Com Open Error\nHint: COM31 (\\\\.\\COM31) does not exist; "
              "'otdr-upgrade-cli ports' lists the serial devices present.\n");
}

TEST_F(WineCliTest, UsageErrorsNameTheirCause) {
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
    };
    // Every case must end with exit code 2; the first three need only that, the last two also fix
    // the first line of standard error.
    const Case cases[] = {
        {{"pack", "--language", "es", "--output", "p.bin", "--pack-version", "0x64"}, ""},
        {{"pack", "--language", "es", "--output", "", "--pack-version", "102"}, ""},
        {{"firmware", "--port", "COM1", ""}, ""},
        {{"firmware", "--port", "COM1", "--bogus", "fw.bin"}, "Unknown option: --bogus"},
        {{"--port", "COM1", "firmware", "fw.bin"},
         "Option --port goes after the subcommand, as in: otdr-upgrade-cli firmware --port ..."},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(c.args);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        // An empty firstLine skips the text check.
        if (!c.firstLine.empty()) {
            EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.firstLine);
        }
    }
}

// Where --output points, built in the test's own folder.
TEST_F(WineCliTest, PackOutputNeverDamagesItsTarget) {
    // Builds a Spanish pack of version 102 into the given output; each call is a run of its own.
    const auto pack = [](const std::string& output) {
        return runCli({"pack", "--language", "es", "--pack-version", "102", "--output", output});
    };
    // The whole file as a binary string, empty if it cannot be opened.
    const auto contents = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // "-" sends the image to standard output.
    const CliRun toStandardOutput = pack("-");
    ASSERT_TRUE(toStandardOutput.finished);
    EXPECT_EQ(toStandardOutput.exitCode, 0) << toStandardOutput.err;
    // rawOut, since the CR removal would change the image's bytes.
    const std::string image = toStandardOutput.rawOut;
    ASSERT_EQ(image.size(), 65536u);
    EXPECT_EQ(testing::sha256Hex(std::vector<std::uint8_t>(image.begin(), image.end())),
              goldenSha256("es", 102));

    // plain.bin starts with three bytes, which must be replaced by the image.
    const fs::path plain = writeFile("plain.bin", {1, 2, 3});
    EXPECT_EQ(pack(windowsPath(plain)).exitCode, 0);
    EXPECT_EQ(contents(plain), image);

    const fs::path linked = folder_ / "linked.bin";
    fs::create_hard_link(plain, linked);
    EXPECT_EQ(pack(windowsPath(linked)).exitCode, 0);
    // The count stays 2 only if the image was written into the existing file; a new file put in
    // place under that name would drop it to 1.
    EXPECT_EQ(fs::hard_link_count(plain), 2u);

    const fs::path link = folder_ / "link.bin";
    // A relative link to linked.bin, which shares plain.bin's data; plain.bin is then reset to one
    // byte so that a write through the link shows.
    fs::create_symlink("linked.bin", link);
    writeFile("plain.bin", {4});
    EXPECT_EQ(pack(windowsPath(link)).exitCode, 0);
    // The link is still a link, and the image reached the file behind it.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(plain), image);

    const fs::path readOnly = writeFile("read-only.bin", {1, 2, 3});
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    const CliRun refused = pack(windowsPath(readOnly));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.rfind("Error: Cannot write " + windowsPath(readOnly) + ": ", 0), 0u)
        << refused.err;
    // A refused write must leave the old bytes.
    EXPECT_EQ(contents(readOnly), std::string("\x01\x02\x03"));

    fs::create_directory(folder_ / "sub");
    // A missing parent folder and a folder as target are both refused, each with a single line.
    for (const fs::path& path : {folder_ / "missing" / "pack.bin", folder_ / "sub"}) {
        const CliRun run = pack(windowsPath(path));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.rfind("Error: Cannot write " + windowsPath(path) + ": ", 0), 0u)
            << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    }
    // The refused write into sub left nothing behind in it.
    EXPECT_TRUE(fs::is_empty(folder_ / "sub"));

    // A device name is written to, never replaced by a file of that name.
    for (const std::string& device : {std::string("NUL"), windowsPath(folder_ / "nul.bin")}) {
        // NUL and a name whose base is nul are both taken as the device and written to with
        // success.
        const CliRun run = pack(device);
        EXPECT_EQ(run.exitCode, 0) << device << ": " << run.err;
    }
    // The folder must hold exactly the files made above: no nul.bin and nothing left over from any
    // write.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link.bin", "linked.bin", "plain.bin",
                                               "read-only.bin", "sub"}));
}

// The pack command of the .exe builds the same bytes as the Linux build for
// every pair the tool can send.
TEST_F(WineCliTest, PackImagesEqualTheGoldenTable) {
    const auto packs = goldenPacks();
    // The golden table has 23 pairs of language and version.
    ASSERT_EQ(packs.size(), 23u);
    for (const GoldenPack& pack : packs) {
        SCOPED_TRACE(pack.language + " " + std::to_string(pack.version));
        // One output file per pair, e.g. es102.bin.
        const fs::path output = folder_ / (pack.language + std::to_string(pack.version) + ".bin");
        const CliRun run = runCli({"pack", "--language", pack.language, "--pack-version",
                                   std::to_string(pack.version), "--output", windowsPath(output)});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::ifstream in(output, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.size(), 65536u);
        EXPECT_EQ(testing::sha256Hex(bytes), pack.sha256);
    }
}

// The trace's lines without their times, after checking that each has one.
std::vector<std::string> traceLines(const fs::path& path) {
    // Each line must have a time whose fraction is three digits followed by a space, and the text
    // starts five characters after the dot. In "10:15:02.347 close port" the dot is at 8 and
    // position 12 holds the space, leaving "close port"; a line without that shape fails the
    // expectation and is skipped.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // The trace is written by a Windows program, with CR LF line ends.
        std::erase(line, '\r');
        const std::size_t dot = line.find('.');
        EXPECT_TRUE(dot != std::string::npos && line.size() > dot + 5 && line[dot + 4] == ' ')
            << line;
        if (dot == std::string::npos || line.size() <= dot + 5) continue;
        lines.push_back(line.substr(dot + 5));
    }
    return lines;
}

// Each line starts with the next of `prefixes`; stream summaries may come
// between them.
void expectEvents(const std::vector<std::string>& lines, const std::vector<std::string>& prefixes) {
    // The prefixes must be met in order: a line that matches the awaited prefix advances to the
    // next, and every other line must be a "stream: " summary, so an extra event of any other kind
    // fails the check.
    std::size_t next = 0;
    for (const std::string& line : lines) {
        if (next < prefixes.size() && line.rfind(prefixes[next], 0) == 0) {
            ++next;
        } else {
            EXPECT_EQ(line.rfind("stream: ", 0), 0u) << "unexpected: " << line;
        }
    }
    // On a shortfall the message names the first prefix never seen.
    EXPECT_EQ(next, prefixes.size())
        << "missing: " << (next < prefixes.size() ? prefixes[next] : "");
}

// The events of opening a port; only the read time-out's per-byte part differs, 2000 ms for
// firmware and 500 ms for a language pack.
std::vector<std::string> openEvents(int multiplier) {
    return {"open ",
            "get line settings: ok, ",
            "set line settings: ok, 115200 baud, 8 data bits, parity none, 1 stop bit",
            "set queue sizes: input 1024 bytes, output 1024 bytes: ok",
            "get properties: ok, provider capabilities ",
            "set time-outs: read interval 0 ms, read total " + std::to_string(multiplier) +
                " ms per byte + 1000 ms, write total 1 ms per byte + 3000 ms: ok"};
}

TEST_F(WineCliTest, TraceOfGoodRunsHasEveryEvent) {
    // A name outside every code page: the trace opens through UTF-16.
    const fs::path trace = folder_ / fs::u8path("跟踪 trace.txt");
    // 9000 bytes is 0x2328, so the size goes out as 00 00 23 28, one byte per write, as the events
    // below demand.
    const auto firmware = sampleBytes(9000);
    const fs::path file = writeFile("firmware.bin", firmware);
    sim::SimulatedInstrument instrument;
    pointPortAt(port(), instrument.devicePath());
    CliRun run =
        runCli({"firmware", "--port", port(), windowsPath(file), "--trace", windowsPath(trace)});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The trace must name this digest of the firmware.
    const std::string sum = testing::sha256Hex(firmware);
    std::vector<std::string> events = {
        "otdr-upgrade-cli ", "command line: ", "port: " + port() + " -> ",
        "firmware file: " + windowsPath(file) + ", 9000 bytes, SHA-256 " + sum};
    for (const auto& event : openEvents(2000)) events.push_back(event);
    for (const char* event :
         {"status: Transfer File...", "write 8 bytes: 6d 69 76 6f 6b 61 72 74: ok",
          "write 1 byte: 00: ok", "write 1 byte: 00: ok", "write 1 byte: 23: ok",
          "write 1 byte: 28: ok", "read 4 bytes: 4 of 4 came in ", "stream start: 9000 bytes"}) {
        events.push_back(event);
    }
    events.push_back("purge input: 0 bytes discarded");
    events.push_back("drain output: all sent in ");
    events.push_back("stream end: 9000 of 9000 bytes written in ");
    for (const char* event :
         {"flash: waiting for progress bytes", "status: Program Flash...",
          "progress byte 0x64 (100)", "close port", "status: Program Flash Ok!",
          "outcome: Program Flash Ok!      File Size: 9000 bytes", "exit code 0"}) {
        events.push_back(event);
    }
    const auto lines = traceLines(trace);
    expectEvents(lines, events);
    ASSERT_FALSE(lines.empty());
    // The first line names the trace and the platform.
    EXPECT_NE(lines[0].find(" trace, Windows"), std::string::npos) << lines[0];

    // Version 101 on the instrument, so the image sent must be the golden ru 101 one.
    sim::Script old;
    old.packVersion = 101;
    sim::SimulatedInstrument languageInstrument(old);
    pointPortAt(port(), languageInstrument.devicePath());
    // The same trace path again: the check below passes only if this run's trace replaced the
    // first one, as the first run's lines do not fit its events.
    run = runCli({"language", "--port", port(), "--language", "ru", "--trace", windowsPath(trace)});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    events = {"otdr-upgrade-cli ",
              "command line: ", "port: ", "language pair: English & Russian (ru, list position 3)"};
    for (const auto& event : openEvents(500)) events.push_back(event);
    // The language run reads 16 bytes where firmware reads 4; at 500 ms per byte plus 1000 ms its
    // wait is also 9000 ms.
    for (const std::string& event : std::vector<std::string>{
             "write 8 bytes: 74 61 72 76 65 6c 6f 33: ok", "write 1 byte: 00", "write 1 byte: 01",
             "write 1 byte: 00", "write 1 byte: 00", "read 16 bytes: 16 of 16 came in ",
             "pack version 101", "image to send: 65536 bytes, SHA-256 " + goldenSha256("ru", 101),
             "stream start: 65536 bytes", "status: Transfer File...",
             "purge input: 0 bytes discarded", "drain output: all sent in ",
             "stream end: 65536 of 65536 bytes written in ", "flash: waiting",
             "status: Program Flash...", "progress byte 0x64 (100)", "close port",
             "status: Program Flash Ok!", "outcome: Program Flash Ok!", "exit code 0"}) {
        events.push_back(event);
    }
    expectEvents(traceLines(trace), events);
}

TEST_F(WineCliTest, TraceAndHintOfFailures) {
    const fs::path trace = folder_ / "trace.txt";
    const fs::path file = writeFile("firmware.bin", sampleBytes(5000));
    sim::Script silent;
    silent.echo = sim::EchoFault::Silent;
    sim::Script wrong;
    wrong.echo = sim::EchoFault::Wrong;
    sim::Script gap;
    // One report of 10, then silence, so the tool times out during the flash.
    gap.progress = {{10, milliseconds(0)}};
    struct Case {
        const char* name;
        sim::Script script;
        std::string lastEvent;
        std::string hint;
    };
    // Each case gives the script, the event that must stand seven lines from the end of the trace,
    // and the start of the hint.
    const Case cases[] = {
        {"silent echo", silent, "read 4 bytes: 0 of 4 came in ", "Hint: No byte at all came back"},
        {"wrong echo", wrong, "read 4 bytes: 4 of 4 came in ", "Hint: Bytes came back, but not"},
        {"progress gap", gap, "progress: no byte within ",
         "Hint: The instrument accepted the size and all 5000 bytes went out, but it stopped "
         "answering"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimulatedInstrument instrument(c.script);
        pointPortAt(port(), instrument.devicePath());
        const CliRun run = runCli(
            {"firmware", "--port", port(), windowsPath(file), "--trace", windowsPath(trace)});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);
        const std::size_t hintAt = run.err.find("\nHint: ");
        ASSERT_NE(hintAt, std::string::npos) << run.err;
        // The hint text must begin right after the "\nHint: " marker.
        EXPECT_EQ(run.err.find(c.hint, hintAt + 1), hintAt + 1) << run.err;
        const auto lines = traceLines(trace);
        ASSERT_GE(lines.size(), 7u);
        const auto end = lines.end();
        // After the failing event the trace ends with purge, close, message, hint, outcome and
        // exit code, in that order.
        EXPECT_EQ(end[-7].rfind(c.lastEvent, 0), 0u) << end[-7];
        EXPECT_EQ(end[-6].rfind("purge input: ", 0), 0u) << end[-6];
        EXPECT_EQ(end[-5], "close port");
        EXPECT_EQ(end[-4].rfind("message: ", 0), 0u);
        // hintAt is the newline before "Hint: ", so starting 7 characters on skips "\nHint: " and
        // taking 8 fewer also drops the final newline, leaving the bare hint.
        EXPECT_EQ(end[-3], "hint: " + run.err.substr(hintAt + 7, run.err.size() - hintAt - 8));
        EXPECT_EQ(end[-2].rfind("outcome: ", 0), 0u);
        EXPECT_EQ(end[-1], "exit code 1");
    }
}

TEST_F(WineCliTest, TraceThatCannotBeWrittenLeavesThePortAlone) {
    const fs::path file = writeFile("firmware.bin", sampleBytes(100));
    sim::SimulatedInstrument instrument;
    pointPortAt(port(), instrument.devicePath());
    // The trace's folder does not exist, so the trace cannot be created.
    const std::string trace = windowsPath(folder_ / "missing" / "trace.txt");
    const CliRun run = runCli({"firmware", "--port", port(), windowsPath(file), "--trace", trace});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Error: Cannot write trace " + trace + ": No such file or directory\n");
    // The trace is opened before the port: nothing reached the instrument.
    EXPECT_TRUE(instrument.received().empty());
}

// The trace would have destroyed the firmware and flashed its own text, or
// gone to this instrument or another as its handshake: refused under every
// name that leads there, before anything is opened.
TEST_F(WineCliTest, TraceOntoTheFirmwareOrThePortIsRefused) {
    const auto firmware = sampleBytes(300);
    const fs::path file = writeFile("firmware.bin", firmware);
    // A hard link and a symbolic link give the firmware file two more names.
    fs::create_hard_link(file, folder_ / "hard.bin");
    fs::create_symlink(file, folder_ / "symbolic.bin");
    sim::SimulatedInstrument instrument;
    pointPortAt(port(), instrument.devicePath());
    // The run names the port in the device namespace, while the cases below give its short name in
    // both letter cases; each must be seen as the same port.
    const std::string namespacePort = "\\\\.\\" + port();
    std::string otherCase = port();
    for (char& c : otherCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string firmwareName = windowsPath(file);
    // Each pair is a trace name and the text its refusal must continue with: the firmware under
    // its own name, another letter case, a hard link, a symbolic link and a detour through the
    // parent folder; the port under its short name in both cases; and names whose base is a device
    // name, whatever follows it.
    const std::pair<std::string, std::string> cases[] = {
        {firmwareName, " is the firmware file " + firmwareName + "; "},
        {windowsPath(folder_ / "FIRMWARE.BIN"), " is the firmware file " + firmwareName + "; "},
        {windowsPath(folder_ / "hard.bin"), " is the firmware file " + firmwareName + "; "},
        {windowsPath(folder_ / "symbolic.bin"), " is the firmware file " + firmwareName + "; "},
        {windowsPath(folder_ / ".." / folder_.filename() / "firmware.bin"),
         " is the firmware file " + firmwareName + "; "},
        {port(), " is the port " + namespacePort + "; "},
        {otherCase, " is the port " + namespacePort + "; "},
        // Another port, in any folder, with any extension.
        {windowsPath(folder_ / "COM1.trace.txt"), " names a device (CON, NUL, COM1 and the like"},
        {windowsPath(folder_ / "nul .txt"), " names a device (CON, NUL, COM1 and the like"},
    };
    for (const auto& [trace, refusal] : cases) {
        SCOPED_TRACE(trace);
        const CliRun run =
            runCli({"firmware", "--port", namespacePort, firmwareName, "--trace", trace});
        ASSERT_TRUE(run.finished);
        // Every refusal is a usage error, exit code 2.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.rfind("Error: The trace " + trace + refusal, 0), 0u) << run.err;
    }
    std::ifstream in(file, std::ios::binary);
    // The firmware is still byte for byte what was written.
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), firmware);
    EXPECT_TRUE(instrument.received().empty());
}

TEST_F(WineCliTest, TraceSurvivesCtrlCMidStream) {
    const fs::path trace = folder_ / "trace.txt";
    const fs::path file = writeFile("firmware.bin", sampleBytes(65536));
    sim::Script paced;
    // The interrupt below must land mid-stream, so the instrument is paced and the 65536-byte
    // stream lasts long enough.
    paced.pacedAtLineRate = true;
    sim::SimulatedInstrument instrument(paced);
    pointPortAt(port(), instrument.devicePath());
    const CliRun run =
        runCli({"firmware", "--port", port(), windowsPath(file), "--trace", windowsPath(trace)},
               seconds(30), [&] {
                   // Reads the whole trace on each 20 ms turn; the interrupt comes once the stream
                   // summary for 4096 bytes is written.
                   std::ifstream in(trace);
                   const std::string text((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
                   return text.find("stream: 4096 of") != std::string::npos;
               });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    const auto lines = traceLines(trace);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) {
                               return line.rfind("stream: 4096 of 65536", 0) == 0;
                           }),
              lines.end());
    // The last line of the trace is the interruption's record, written after Ctrl+C.
    EXPECT_EQ(lines.back(),
              "interrupted by the user: the run ends here, the port is closed with its input "
              "discarded, exit code 1");
}

TEST_F(WineCliTest, LoopbackAgainstTheCable) {
    // Three faulty cables besides the clean one: one drops XON and XOFF bytes, one flips a bit at
    // offset 65, one echoes nothing.
    sim::LoopbackFaults swallowing;
    swallowing.swallowXonXoff = true;
    sim::LoopbackFaults flipping;
    flipping.flipBitAt = 65;
    sim::LoopbackFaults deaf;
    deaf.echoNothing = true;
    struct Case {
        const char* name;
        sim::LoopbackFaults faults;
        int exitCode;
        std::string mentions;
    };
    const Case cases[] = {
        {"clean", {}, 0, "Every byte came back in order."},
        {"XON/XOFF swallowed", swallowing, 1,
         "software flow control (XON/XOFF) is on somewhere: the firmware stream would lose these "
         "bytes"},
        {"bit flipped", flipping, 1, "First wrong byte: offset 65, expected 0x41, got 0x40."},
        {"nothing connected", deaf, 1, "Nothing came back within 3000 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::LoopbackCable cable(c.faults);
        pointPortAt(port(), cable.devicePath());
        // 500 bytes go through the cable each time.
        const CliRun run = runCli({"loopback", "--port", port(), "--bytes", "500"});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        // The verdict goes to standard output, for failures too.
        EXPECT_NE(run.out.find(c.mentions), std::string::npos) << run.out;
    }
}

// A file whose name looks like a Windows option is a file all the same.
TEST_F(WineCliTest, OnlyDashOptionsAreOptions) {
    sim::SimulatedInstrument instrument;
    pointPortAt(port(), instrument.devicePath());
    // "/help" is taken as a file name, so the run fails on the missing file and prints nothing to
    // standard output.
    const CliRun run = runCli({"firmware", "--port", port(), "/help"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Error: File read error!\nHint: /help does not exist.\n");
    EXPECT_EQ(run.out, "");
}


// Several ports at once: COM1..COM4, each pointed at an instrument of its
// own. These tests hold all four ports.
class WineParallelCliTest : public WineCliTest {
  protected:
    // startInstruments and withPorts index this table, so they handle at most four scripts or
    // ports.
    static constexpr const char* kPorts[] = {"COM1", "COM2", "COM3", "COM4"};

    // One instrument per script, on COM1, COM2, ... in order.
    void startInstruments(const std::vector<sim::Script>& scripts) {
        // The i-th script's instrument goes on kPorts[i]; instruments_ keeps each one, and its
        // device, alive for the rest of the test.
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            instruments_.push_back(std::make_unique<sim::SimulatedInstrument>(scripts[i]));
            pointPortAt(kPorts[i], instruments_.back()->devicePath());
        }
    }

    static std::vector<std::string> withPorts(std::vector<std::string> args, std::size_t count) {
        // Puts one --port per port right after the subcommand: withPorts({"firmware", "fw.bin"},
        // 2) gives firmware --port COM1 --port COM2 fw.bin. args must not be empty.
        std::vector<std::string> out = {args.front()};
        for (std::size_t i = 0; i < count; ++i) {
            out.push_back("--port");
            out.push_back(kPorts[i]);
        }
        out.insert(out.end(), args.begin() + 1, args.end());
        return out;
    }

    // COM1 fine, COM2 silent at the size echo, COM3 hanging up mid-stream,
    // COM4 stopping its flash reports at 20; returns the firmware sent.
    std::vector<std::uint8_t> startMixedRun(fs::path& file) {
        sim::Script silentEcho;
        silentEcho.echo = sim::EchoFault::Silent;
        sim::Script vanishing;
        vanishing.hangUpAfterStreamBytes = 5000;
        sim::Script stalling;
        // Reports of 10 and 20, then nothing, so the flash times out with 2 reports seen and the
        // last at 20.
        stalling.progress = {{10, milliseconds(0)}, {20, milliseconds(0)}};
        startInstruments({sim::Script{}, silentEcho, vanishing, stalling});
        // The line that vanishes must go while the tool still writes to it.
        const auto firmware = sampleBytes(testing::kStreamBeyondPtyBuffers);
        file = writeFile("firmware.bin", firmware);
        return firmware;
    }

    // Owned here, so each instrument outlives every run of the test.
    std::vector<std::unique_ptr<sim::SimulatedInstrument>> instruments_;
};

// Splits on LF; a last line without LF still counts, and a text ending in LF gives no empty last
// entry.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST_F(WineParallelCliTest, EachPortEndsWithItsOwnResult) {
    fs::path file;
    const auto firmware = startMixedRun(file);

    // 60 s for the four runs together, COM2's 9 s echo wait included.
    const CliRun run = runCli(withPorts({"firmware", windowsPath(file)}, 4), seconds(60));
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.exitCode, 1);
    // Not a console: every line whole and prefixed, no bar. The ports end
    // in whatever order their runs take; each failure comes with its hint,
    // the vanished line's with how far the stream came.
    const std::string size = std::to_string(firmware.size());
    // The hints of COM2, COM3 and COM4 in that order; COM3's holds "#" where the byte count
    // varies.
    const std::string hints[] = {
        "Hint: No byte at all came back where the instrument's answer was due: it is switched "
        "off, not in upgrade mode, on another port, or joined by a straight cable where a "
        "null-modem one is needed. 'otdr-upgrade-cli loopback --port COM2' tests the cable and "
        "adapter alone.",
        "Hint: The port refused a write after # of " + size +
            " bytes: the adapter was unplugged or the cable pulled. Plug it in again and run the "
            "upgrade again.",
        "Hint: The instrument accepted the size and all " + size +
            " bytes went out, but it stopped answering while it programmed its flash (after 2 "
            "progress bytes, the last 20 %). Do not switch it off; run the upgrade again."};
    // Replaces the count in "after 1234 of" with "#", since how far COM3's stream got before the
    // hang-up differs from run to run.
    const auto counted = [](const std::string& line) {
        return std::regex_replace(line, std::regex(R"(after \d+ of)"), "after # of");
    };
    std::vector<std::string> failures = linesOf(run.err);
    std::transform(failures.begin(), failures.end(), failures.begin(), counted);
    // Sorting puts the lines in port order, and within a port by text, so the check holds whatever
    // order the ports ended in.
    std::sort(failures.begin(), failures.end());
    EXPECT_EQ(failures, (std::vector<std::string>{
                            "[COM2] Com Port Read Error: Read File Size From Vantrex!",
                            "[COM2] " + hints[0],
                            "[COM3] Com Write Error: *.Bin File Transmit",
                            "[COM3] " + hints[1],
                            "[COM4] " + hints[2],
                            "[COM4] Write Chip Progress: Write Chip Progress Information "
                            "Read Timeout !"}));
    const std::vector<std::string> out = linesOf(run.out);
    // The first empty line separates the per-port lines from the summary table.
    const auto summary = std::find(out.begin(), out.end(), "");
    ASSERT_NE(summary, out.end()) << run.out;
    for (auto line = out.begin(); line != summary; ++line) {
        // Each per-port line starts with "[COMn] "; the check at offset 5 assumes one-digit port
        // numbers.
        EXPECT_TRUE(line->starts_with("[COM") && line->substr(5, 2) == "] ") << *line;
    }
    EXPECT_NE(std::find(out.begin(), summary,
                        "[COM1] Program Flash Ok!      File Size: " +
                            std::to_string(firmware.size()) + " bytes"),
              summary);
    // Each hint under its port's message.
    const std::vector<std::string> table(summary + 1, out.end());
    // A heading, a row per port, a hint row under each of the three failures, and the count line:
    // 1 + 4 + 3 + 1 = 9.
    ASSERT_EQ(table.size(), 9u) << run.out;
    EXPECT_TRUE(table[1].starts_with("COM1  ok"));
    EXPECT_TRUE(table[2].ends_with("  Com Port Read Error: Read File Size From Vantrex!"));
    EXPECT_TRUE(table[4].ends_with("  Com Write Error: *.Bin File Transmit"));
    EXPECT_TRUE(table[6].ends_with("  Write Chip Progress: Write Chip Progress Information Read "
                                   "Timeout !"));
    // Hint rows are indented to the message column, which starts after a failed row's port, state
    // and time, the 25 characters of "COM1  failed  9.0 s      ".
    const std::string messageColumn(std::string("COM1  failed  9.0 s      ").size(), ' ');
    // Rows 3, 5 and 7 hold the hints of COM2, COM3 and COM4.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(counted(table[3 + 2 * i]), messageColumn + hints[i]);
    EXPECT_EQ(table[8], "1 of 4 ports upgraded.");
    // The good port received all its bytes despite the others' failures.
    EXPECT_EQ(instruments_[0]->received(), firmwareWire(firmware));
}

TEST_F(WineParallelCliTest, StalledLineEndsItsRunAndTheOthersFinish) {
    sim::Script stalled;
    stalled.stopReadingAfterStreamBytes = 1000;
    startInstruments({sim::Script{}, stalled});
    const auto firmware = sampleBytes(400000);
    const fs::path file = writeFile("firmware.bin", firmware);

    // 90 s to allow for the stalled write's bound and COM1's full 400000-byte run.
    const CliRun run = runCli(withPorts({"firmware", windowsPath(file)}, 2), seconds(90));
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> err = linesOf(run.err);
    // Only COM2's message and hint on standard error.
    ASSERT_EQ(err.size(), 2u) << run.err;
    EXPECT_EQ(err[0], "[COM2] Com Write Error: *.Bin File Transmit");
    EXPECT_TRUE(err[1].starts_with("[COM2] Hint: The port refused a write after ")) << err[1];
    EXPECT_NE(run.out.find("1 of 2 ports upgraded."), std::string::npos) << run.out;
    EXPECT_EQ(instruments_[0]->received(), firmwareWire(firmware));
}

TEST_F(WineParallelCliTest, LanguagePacksOfDifferentVersionsArriveByteExact) {
    // A different pack version per port, with two ports sharing 101.
    const int versions[] = {100, 101, 102, 101};
    std::vector<sim::Script> scripts;
    for (const int version : versions) {
        sim::Script script;
        script.packVersion = version;
        scripts.push_back(script);
    }
    startInstruments(scripts);
    const CliRun run = runCli(withPorts({"language", "--language", "zh"}, 4), seconds(60));
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("4 of 4 ports upgraded."), std::string::npos) << run.out;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(kPorts[i]);
        const auto sessions = instruments_[i]->sessions();
        ASSERT_EQ(sessions.size(), 1u);
        // Each port got the image of its own instrument's version.
        EXPECT_EQ(testing::sha256Hex(sessions[0].stream), goldenSha256("zh", versions[i]));
    }
}

TEST_F(WineParallelCliTest, OnePortNamedTwiceIsRefusedBeforeAnyOpens) {
    startInstruments({sim::Script{}, sim::Script{}});
    const fs::path file = writeFile("firmware.bin", sampleBytes(10));
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The same port under its device-namespace name, and under lower case inside a comma list.
    const Case cases[] = {
        {{"firmware", "--port", "COM1", "--port", "COM2", "--port", "\\\\.\\COM1",
          windowsPath(file)},
         "Error: COM1 and \\\\.\\COM1 are the same port; give each port once.\n"},
        {{"language", "--port", "COM2,com2", "--language", "zh"},
         "Error: COM2 and com2 are the same port; give each port once.\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(c.args);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, c.err);
    }
    // Refused before any open: neither instrument got a byte.
    EXPECT_TRUE(instruments_[0]->received().empty());
    EXPECT_TRUE(instruments_[1]->received().empty());
}

// Names are sorted, so comparisons do not depend on directory order.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// COM1 as named, COM2 in the device namespace. A trace named COM1.trace.txt
// would be the port itself on Windows, so each gets a '_'; a failing port
// gets its hint beside its message and under it in the summary.
TEST_F(WineParallelCliTest, TraceFolderHoldsEachPortsTraceAndEveryFailureItsHint) {
    sim::Script refusing;
    // An echo of all FF bytes, which the hint reports as a refusal of the size.
    refusing.echo = sim::EchoFault::AllFF;
    startInstruments({sim::Script{}, refusing});
    const auto firmware = sampleBytes(5000);
    const fs::path file = writeFile("firmware.bin", firmware);
    // Two folders deep, neither of them existing before the run.
    const fs::path traces = folder_ / "traces" / "today";
    const std::string second = "\\\\.\\COM2";
    const CliRun run = runCli({"firmware", "--port", "COM1", "--port", second, windowsPath(file),
                               "--trace", windowsPath(traces)},
                              seconds(60));
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string message = "Com Port Read Error: Read File Size From Vantrex!";
    const std::string hint =
        "Hint: The instrument answered ff ff ff ff: it refuses to take 5000 bytes. Check that "
        "this is the right file for this instrument.";
    // Only the failing port writes to standard error, prefixed with its name as given.
    EXPECT_EQ(linesOf(run.err), (std::vector<std::string>{"[" + second + "] " + message,
                                                          "[" + second + "] " + hint}));
    const std::vector<std::string> out = linesOf(run.out);
    const auto summary = std::find(out.begin(), out.end(), "");
    ASSERT_NE(summary, out.end()) << run.out;
    const std::vector<std::string> table(summary + 1, out.end());
    // A heading, two port rows, COM2's hint row and the count line.
    ASSERT_EQ(table.size(), 5u) << run.out;
    EXPECT_TRUE(table[2].starts_with(second + "  failed  ")) << table[2];
    ASSERT_TRUE(table[2].ends_with("  " + message)) << table[2];
    // The hint starts in the column where the message starts in the row above.
    EXPECT_EQ(table[3], std::string(table[2].size() - message.size(), ' ') + hint);
    EXPECT_EQ(instruments_[0]->received(), firmwareWire(firmware));

    // One trace per port, named after the port's short name with a '_' added; COM2's loses its
    // device-namespace prefix.
    ASSERT_EQ(filesIn(traces), (std::vector<std::string>{"COM1_.trace.txt", "COM2_.trace.txt"}));
    const auto good = traceLines(traces / "COM1_.trace.txt");
    const auto refused = traceLines(traces / "COM2_.trace.txt");
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(refused.empty());
    // The third trace line names the port as given on the command line.
    EXPECT_TRUE(good[2].starts_with("port: COM1 -> ")) << good[2];
    EXPECT_EQ(good.back(), "exit code 0");
    EXPECT_TRUE(refused[2].starts_with("port: " + second + " -> ")) << refused[2];
    // The trace holds the hint without its six-character "Hint: " label.
    EXPECT_NE(std::find(refused.begin(), refused.end(), "hint: " + hint.substr(6)), refused.end());
    EXPECT_EQ(refused.back(), "exit code 1");
}

// Beneath a file no folder can be made: refused before any port opens.
TEST_F(WineParallelCliTest, TraceFolderThatCannotBeMadeLeavesEveryPortAlone) {
    startInstruments({sim::Script{}, sim::Script{}});
    const fs::path file = writeFile("firmware.bin", sampleBytes(100));
    // A folder under the firmware file, which cannot be made.
    const std::string traces = windowsPath(file) + "\\traces";
    const CliRun run = runCli(withPorts({"firmware", windowsPath(file), "--trace", traces}, 2));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.starts_with("Error: Cannot write trace " + traces + ": ")) << run.err;
    // One error line and nothing on standard output: no run started.
    EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(instruments_[0]->received().empty());
    EXPECT_TRUE(instruments_[1]->received().empty());
}

TEST_F(WineParallelCliTest, CtrlCEndsEveryRunAndNamesTheirPorts) {
    sim::Script paced;
    paced.pacedAtLineRate = true;
    // Three paced instruments, so each stream is still going when Ctrl+C comes.
    startInstruments({paced, paced, paced});
    const fs::path file = writeFile("firmware.bin", sampleBytes(65536));
    // Interrupts only once every instrument's first report shows streamed bytes, so all three runs
    // are stopped mid-stream.
    const auto allStreaming = [&] {
        return std::all_of(instruments_.begin(), instruments_.end(), [](const auto& instrument) {
            const auto reports = instrument->reports();
            return !reports.empty() && reports[0].streamBytes > 0;
        });
    };
    const CliRun run =
        runCli(withPorts({"firmware", windowsPath(file)}, 3), seconds(40), allStreaming);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    // err has its CRs removed, so the Windows line ends appear here as LF.
    EXPECT_EQ(run.err,
              "\nInterrupted: Upgrade stopped by the user on COM1, COM2, COM3. The ports are "
              "closed; run the upgrade again on them before using the instruments.\n");
    for (const auto& instrument : instruments_) {
        // No session was completed.
        EXPECT_FALSE(instrument->sessions().at(0).complete);
    }
}


// --json under Wine: every line of standard output an object of its own, LF
// ended, one result per port and the summary last.
std::vector<testing::JsonFields> jsonObjectsOf(const CliRun& run) {
    // JSON lines end in LF alone, without the CR the console text gets.
    EXPECT_EQ(run.rawOut.find('\r'), std::string::npos);
    std::string bad;
    // jsonLines puts any line that is no JSON object into bad.
    std::vector<testing::JsonFields> objects = testing::jsonLines(run.rawOut, bad);
    EXPECT_EQ(bad, "") << "a line that is no JSON object";
    // Exactly one summary, and it must be the last object.
    EXPECT_EQ(testing::eventCount(objects, "summary"), 1u);
    EXPECT_EQ(testing::fieldText(objects.empty() ? testing::JsonFields{} : objects.back(), "event"),
              "summary");
    return objects;
}

testing::JsonFields jsonResultOf(const std::vector<testing::JsonFields>& objects,
                                 const std::string& port) {
    // Exactly one result object per port, taken as the port's last object; an empty object comes
    // back when the port has none.
    const std::vector<testing::JsonFields> mine = testing::portObjects(objects, port);
    EXPECT_EQ(testing::eventCount(mine, "result"), 1u) << port;
    return mine.empty() ? testing::JsonFields{} : mine.back();
}

TEST_F(WineParallelCliTest, JsonLinesOfAMixedRunParseOneByOne) {
    fs::path file;
    const auto firmware = startMixedRun(file);

    const CliRun run =
        runCli(withPorts({"firmware", "--json", windowsPath(file)}, 4), seconds(60));
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(run.exitCode, 1);
    const auto objects = jsonObjectsOf(run);
    // Messages in port order; COM1 succeeds with an empty one.
    const std::string messages[] = {
        "", "Com Port Read Error: Read File Size From Vantrex!",
        "Com Write Error: *.Bin File Transmit",
        "Write Chip Progress: Write Chip Progress Information Read Timeout !"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(kPorts[i]);
        const testing::JsonFields result = jsonResultOf(objects, kPorts[i]);
        EXPECT_EQ(testing::fieldText(result, "ok"), i == 0 ? "true" : "false");
        EXPECT_EQ(testing::fieldText(result, "message"), messages[i]);
        EXPECT_EQ(testing::fieldText(result, "exit"), i == 0 ? "0" : "1");
        // The human messages stay on standard error, each line prefixed.
        if (i > 0) {
            EXPECT_NE(run.err.find(std::string("[") + kPorts[i] + "] " + messages[i]),
                      std::string::npos);
        }
    }
    // The summary counts one port upgraded and three failed.
    EXPECT_EQ(testing::fieldText(objects.back(), "ok"), "1");
    EXPECT_EQ(testing::fieldText(objects.back(), "failed"), "3");
    EXPECT_EQ(instruments_[0]->received(), firmwareWire(firmware));
}

TEST_F(WineParallelCliTest, JsonLinesEndWithAResultPerStoppedPortOnCtrlC) {
    sim::Script paced;
    paced.pacedAtLineRate = true;
    startInstruments({paced, paced});
    const fs::path file = writeFile("firmware.bin", sampleBytes(65536));
    const auto allStreaming = [&] {
        return std::all_of(instruments_.begin(), instruments_.end(), [](const auto& instrument) {
            const auto reports = instrument->reports();
            return !reports.empty() && reports[0].streamBytes > 0;
        });
    };
    const CliRun run = runCli(withPorts({"firmware", "--json", windowsPath(file)}, 2),
                              seconds(40), allStreaming);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    const auto objects = jsonObjectsOf(run);
    for (std::size_t i = 0; i < 2; ++i) {
        const testing::JsonFields result = jsonResultOf(objects, kPorts[i]);
        // Each stopped port gets its own result, with the same message as the single-port Ctrl+C.
        EXPECT_EQ(testing::fieldText(result, "ok"), "false");
        EXPECT_EQ(testing::fieldText(result, "message"),
                  "Upgrade stopped by the user. The port is closed; run the upgrade again before "
                  "using the instrument.");
    }
    // Both ports are counted as failed in the summary.
    EXPECT_EQ(testing::fieldText(objects.back(), "failed"), "2");
}

}  // namespace
}  // namespace otdr
