/*
 * Tests the command-line upgrade tool as a child process through runCli, against a simulated
 * instrument on a pseudo-terminal: exit codes 0 for success, 1 for failure and 2 for usage errors,
 * the exact text on standard output and error, the hint after a failure, signals, closed outputs,
 * and whether the port is left free. The pack subcommand is checked for writing exactly the
 * assembled language image and for how it treats each kind of --output path. Files carry the
 * process id in their names because tests run in parallel processes. The PortHints tests call
 * portHint directly.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "CliRunner.h"
#include "LanguageCatalogue.h"
#include "PortHints.h"
#include "PosixSerialDriver.h"
#include "PtyPair.h"
#include "SimulatedInstrument.h"
#include "WaitFor.h"

namespace otdr {
namespace {

using std::chrono::milliseconds;

// Reads the Threads: line of /proc/<pid>/status; substr(8) skips the 8-character label and stoi
// skips the whitespace after it. Gives -1 if the process is gone or the line is missing.
int threadsOf(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return -1;
}

// Run in the child before exec: both outputs go to a pipe whose read end is already closed, so
// every write to them fails with a broken pipe.
void outputsToPipesNobodyReads() {
    int unread[2];
    if (::pipe(unread) != 0) return;
    ::close(unread[0]);
    ::dup2(unread[1], STDOUT_FILENO);
    ::dup2(unread[1], STDERR_FILENO);
}

// A Ctrl+C that comes before the program could do anything: it waits,
// pending across exec, until the program lets it in.
void interruptedBeforeStart() {
    // Blocking SIGINT and then raising it leaves the signal pending; the blocked mask and pending
    // signals carry across execv, so the tool receives it only when it unblocks SIGINT.
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    ::sigprocmask(SIG_BLOCK, &interrupts, nullptr);
    ::raise(SIGINT);
}

// Expected after an interrupt once the port was in use; kInterruptedWithoutPort is expected when
// the interrupt came before anything ran.
constexpr const char* kInterruptedWithPort =
    "\nInterrupted: Upgrade stopped by the user. The port is closed; run the upgrade again "
    "before using the instrument.\n";
constexpr const char* kInterruptedWithoutPort = "\nInterrupted: Upgrade stopped by the user.\n";

class CliTest : public ::testing::Test {
  protected:
    // Each test gets a fresh 3,000-byte firmware file named by process id, removed in TearDown.
    void SetUp() override {
        firmware_ = ::testing::TempDir() + "cli-firmware-" + std::to_string(::getpid()) + ".bin";
        std::ofstream(firmware_, std::ios::binary) << std::string(3000, '\x5A');
    }
    void TearDown() override { std::filesystem::remove(firmware_); }

    std::string firmware_;
};

TEST_F(CliTest, SuccessPrintsTheStatusLinesAndExitsZero) {
    sim::SimulatedInstrument instrument;
    // The simulated instrument answers normally, so the three status lines appear in order and the
    // whole 3,000-byte file reaches its first session.
    const Outcome outcome = runCli({"firmware", "--port", instrument.devicePath(), firmware_});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out,
              "Transfer File...      File Size: 3000 bytes\n"
              "Program Flash...      File Size: 3000 bytes\n"
              "Program Flash Ok!      File Size: 3000 bytes\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(instrument.sessions().at(0).stream.size(), 3000u);
}

// Three failures: a missing file, an instrument echoing all 0xFF, where "Transfer File..." is
// already printed before the size read fails, and a device path that does not exist.
TEST_F(CliTest, FailuresPrintCaptionAndTextOnStandardErrorAndExitOne) {
    sim::Script refusing;
    refusing.echo = sim::EchoFault::AllFF;
    sim::SimulatedInstrument instrument(refusing);

    Outcome outcome = runCli({"firmware", "--port", instrument.devicePath(), "/nonexistent.bin"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Error: File read error!\nHint: /nonexistent.bin does not exist.\n");

    outcome = runCli({"firmware", "--port", instrument.devicePath(), firmware_});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "Transfer File...      File Size: 3000 bytes\n");
    EXPECT_EQ(outcome.err,
              "Com Port Read Error: Read File Size From Vantrex!\n"
              "Hint: The instrument answered ff ff ff ff: it refuses to take 3000 bytes. Check "
              "that this is the right file for this instrument.\n");

    outcome = runCli({"firmware", "--port", "/nonexistent/tty", firmware_});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err,
              "Error: Com Port Init Error!\n"
              "Hint: /nonexistent/tty does not exist; 'otdr-upgrade-cli ports' lists the serial "
              "devices present.\n");
}

TEST_F(CliTest, PortThatCannotBeOpenedGetsOneHintAfterTheMessage) {
    sim::SimulatedInstrument instrument;
    PosixSerialDriver otherProgram;
    // The port is held open by another driver for the whole test, so both subcommands fail to open
    // it.
    const auto held = otherProgram.open(instrument.devicePath());
    ASSERT_TRUE(held);
    const std::string hint = "Hint: " + instrument.devicePath() + " is in use by another program";

    Outcome outcome = runCli({"firmware", "--port", instrument.devicePath(), firmware_});
    EXPECT_EQ(outcome.exitCode, 1);
    // rfind with start 0 is a prefix test; the count of two newlines below shows the error is
    // followed by exactly one hint line.
    EXPECT_EQ(outcome.err.rfind("Error: Com Port Init Error!\n" + hint, 0), 0u) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2);

    outcome = runCli({"language", "--port", instrument.devicePath(), "--language", "es"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err.rfind("Com Initialization: Com Open Error\n" + hint, 0), 0u)
        << outcome.err;
    // Neither refused run sent any byte to the instrument.
    EXPECT_TRUE(instrument.received().empty());
}

// dialout is named only for a device of that group: joining it gains
// nothing for a device of root's.
TEST(PortHints, PermissionNamesTheDevicesOwnGroup) {
    // A plain file stands in for the device; chown with uid -1 changes only its group. hintFor
    // yields nullopt when the group does not exist or the change is not allowed, which skips the
    // dialout check on hosts without that group.
    const std::string device = ::testing::TempDir() + "hint-device-" + std::to_string(::getpid());
    std::ofstream(device) << "";
    const auto hintFor = [&](const char* group) {
        const ::group* entry = ::getgrnam(group);
        if (!entry || ::chown(device.c_str(), static_cast<uid_t>(-1), entry->gr_gid) != 0) {
            return std::optional<std::string>();
        }
        return portHint(OpenFailure::PermissionDenied, device);
    };
    const auto root = hintFor("root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->find("dialout"), std::string::npos) << *root;
    EXPECT_NE(root->find("belongs to the group root"), std::string::npos) << *root;
    if (const auto dialout = hintFor("dialout")) {
        EXPECT_NE(dialout->find("Join the dialout group (sudo usermod -aG dialout $USER)"),
                  std::string::npos)
            << *dialout;
    }
    std::filesystem::remove(device);
}

TEST(PortHints, NameTheWayOut) {
    struct Case {
        OpenFailure failure;
        std::string port;
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {OpenFailure::PermissionDenied, "/dev/ttyUSB0", {"You may not use /dev/ttyUSB0"}},
        {OpenFailure::Busy, "/dev/ttyUSB0", {"in use by another program", "ModemManager"}},
        {OpenFailure::NoUart, "COM1", {"COM1 (/dev/ttyS0)", "no serial port", "--port"}},
        {OpenFailure::Missing, "/dev/ttyACM3", {"/dev/ttyACM3 does not exist", "ports"}},
    };
    ::unsetenv("OTDR_UPGRADE_COM1");
    for (const Case& c : cases) {
        const auto hint = portHint(c.failure, c.port);
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->find('\n'), std::string::npos);
        for (const auto& mention : c.mentions) {
            EXPECT_NE(hint->find(mention), std::string::npos) << *hint;
        }
    }
    // None and Other get no hint at all, so the tool prints only the error line for them.
    EXPECT_FALSE(portHint(OpenFailure::None, "COM1"));
    EXPECT_FALSE(portHint(OpenFailure::Other, "COM1"));
}

// With both outputs failing, a good run must still finish the session and exit 0, and an all-0xFF
// echo still exits 1; the output failures change neither result.
TEST_F(CliTest, ClosedOutputsNeverEndAnUpgrade) {
    struct Case {
        sim::EchoFault echo;
        int exitCode;
    };
    for (const Case& c : {Case{sim::EchoFault::None, 0}, Case{sim::EchoFault::AllFF, 1}}) {
        sim::Script script;
        script.echo = c.echo;
        sim::SimulatedInstrument instrument(script);
        const Outcome outcome =
            runCli({"firmware", "--port", instrument.devicePath(), firmware_},
                   {.prepare = outputsToPipesNobodyReads, .whileRunning = nullptr});
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(instrument.sessions().at(0).complete, c.exitCode == 0);
    }
}

TEST_F(CliTest, InputLeftFromAnEarlierRunIsNotTakenForTheAnswer) {
    sim::SimulatedInstrument instrument;
    // Bytes injected before the tool starts wait in the tty's input queue; awaitPendingInput makes
    // sure all five are queued before launch, and the exit code of 0 shows they were not read as
    // the instrument's answer.
    instrument.inject({0xFF, 0xFF, 0xFF, 0xFF, 0x64});
    ASSERT_TRUE(awaitPendingInput(instrument.devicePath(), 5));
    const Outcome outcome = runCli({"firmware", "--port", instrument.devicePath(), firmware_});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
}

// Nothing may come from the instrument while the tool streams; a byte that
// does must not be taken for the flash report that follows.
TEST_F(CliTest, ByteArrivingDuringTheStreamDoesNotDecideTheFlashOutcome) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::uint8_t noise;
        std::vector<sim::ProgressStep> progress;
        int exitCode;
        std::string lastErr;
    };
    // The error line expected when the instrument goes silent after a non-final progress report.
    const std::string timeout =
        "Write Chip Progress: Write Chip Progress Information Read Timeout !\n";
    // Long enough that the tool is still writing once the byte is in; the
    // language pack is too.
    std::ofstream(firmware_, std::ios::binary)
        << std::string(testing::kStreamBeyondPtyBuffers, '\x5A');
    // As the case names say: a stray 100 followed by a report of 5 and silence must end in the
    // read timeout with exit 1, showing the stray byte was not taken as flash complete; a stray
    // 200 followed by 100 succeeds.
    const Case cases[] = {
        {"firmware: stray 100, then 5 and silence",
         {"firmware", firmware_},
         0x64,
         {{5}},
         1,
         timeout},
        {"language: stray 100, then 5 and silence",
         {"language", "--language", "es"},
         0x64,
         {{5}},
         1,
         timeout},
        {"firmware: stray 200, then 100", {"firmware", firmware_}, 200, {{100}}, 0, ""},
        {"language: stray 200, then 100", {"language", "--language", "es"}, 200, {{100}}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Script script;
        script.noiseDuringStream = {c.noise};
        script.progress = c.progress;
        sim::SimulatedInstrument instrument(script);
        std::vector<std::string> args = c.args;
        // Port arguments go right after the subcommand, where the tool requires them.
        args.insert(args.begin() + 1, {"--port", instrument.devicePath()});
        const Outcome outcome = runCli(args);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        // A failure's message is followed by its hint.
        EXPECT_EQ(outcome.err.substr(0, c.lastErr.size()), c.lastErr);
        // A hint is present exactly when a failure is expected.
        EXPECT_EQ(outcome.err.find("Hint: ") == std::string::npos, c.lastErr.empty())
            << outcome.err;
        // In every case the instrument received the whole stream; only the flash outcome differs.
        EXPECT_TRUE(instrument.sessions().at(0).complete);
    }
}

// The instrument's end of the line stays open throughout, as another
// program's would.
TEST_F(CliTest, EveryWayOfEndingARunLeavesThePortFree) {
    // 65,536 bytes sent at line rate keep the run streaming long enough for the signal to land
    // mid-transfer.
    const std::string big =
        ::testing::TempDir() + "cli-firmware-big-" + std::to_string(::getpid()) + ".bin";
    std::ofstream(big, std::ios::binary) << std::string(65536, '\x33');
    struct Case {
        const char* name;
        int signal;
        int exitCode;
    };
    // SIGINT, SIGTERM and SIGHUP end the run with exit 1 and the interrupted text; SIGKILL cannot
    // be caught, so runCli reports 128 + 9 = 137.
    const Case cases[] = {{"Ctrl+C", SIGINT, 1},
                          {"SIGTERM", SIGTERM, 1},
                          {"terminal closed", SIGHUP, 1},
                          {"kill -9", SIGKILL, 128 + SIGKILL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Script paced;
        paced.pacedAtLineRate = true;
        sim::SimulatedInstrument instrument(paced);
        // Taken just before the signal: the tool is expected to run a single thread at that
        // moment.
        int threads = -1;
        const Outcome outcome = runCli({"firmware", "--port", instrument.devicePath(), big},
                                       {.whileRunning = [&](pid_t program) {
                                           // A slow start must not put the injected bytes
                                           // where the size echo is awaited.
                                           testing::waitFor([&] { return streaming(instrument); },
                                                            std::chrono::seconds(10));
                                           // Sent while the tool is still writing, so nobody reads
                                           // it.
                                           instrument.inject({0x32, 0x33, 0x34});
                                           // The three bytes must be queued unread before the
                                           // signal, so that a pendingInput of 0 afterwards shows
                                           // the queue was emptied as the tool ended.
                                           EXPECT_TRUE(
                                               awaitPendingInput(instrument.devicePath(), 3));
                                           threads = threadsOf(program);
                                           ::kill(program, c.signal);
                                       }});
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(threads, 1);
        // Every case stops the transfer before the session completes.
        EXPECT_FALSE(instrument.sessions().at(0).complete);
        const TtyState tty = ttyState(instrument.devicePath());
        // The exclusive flag must be clear after every ending, SIGKILL included, so another
        // program can open the port; the instrument's end keeps the tty alive for the check.
        EXPECT_EQ(tty.exclusive, 0);
        if (c.signal != SIGKILL) {
            EXPECT_EQ(tty.pendingInput, 0);
            EXPECT_EQ(outcome.err, kInterruptedWithPort);
        }
    }
    std::filesystem::remove(big);
}

// With SIGINT pending from the start, both a firmware run and a pack end with exit 1 and the short
// message, print nothing, send nothing and create no output file.
TEST_F(CliTest, InterruptBeforeAnythingRanEndsWithoutThePortLine) {
    sim::SimulatedInstrument instrument;
    const std::string output =
        ::testing::TempDir() + "cli-early-pack-" + std::to_string(::getpid()) + ".bin";
    const std::vector<std::string> commands[] = {
        {"firmware", "--port", instrument.devicePath(), firmware_},
        {"pack", "--language", "es", "--pack-version", "102", "--output", output}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const Outcome outcome =
            runCli(args, {.prepare = interruptedBeforeStart, .whileRunning = nullptr});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, kInterruptedWithoutPort);
        EXPECT_EQ(outcome.out, "");
    }
    EXPECT_TRUE(instrument.received().empty());
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(CliTest, PackReplacesTheOutputOnlyWhenComplete) {
    const std::filesystem::path folder =
        ::testing::TempDir() + "cli-pack-folder-" + std::to_string(::getpid());
    std::filesystem::create_directory(folder);
    const std::string output = (folder / "pack.bin").string();
    std::ofstream(output) << "previous pack";
    const std::vector<std::string> args = {"pack", "--language", "de",  "--pack-version",
                                           "101",  "--output",   output};

    // The 1,000-byte file size limit makes writing the pack fail with "File too large"; the old
    // content survives and the folder still holds one entry, so no partial file is left beside it.
    const Outcome full =
        runCli(args, {.prepare = fileSizeLimitOf1000Bytes, .whileRunning = nullptr});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "Error: Cannot write " + output + ": File too large\n");
    EXPECT_EQ(slurp(output), "previous pack");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    // Without the limit the same command replaces the file with the full 65,536-byte pack, again
    // leaving a single entry.
    EXPECT_EQ(runCli(args).exitCode, 0);
    EXPECT_EQ(std::filesystem::file_size(output), 65536u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    std::filesystem::remove_all(folder);
}

// A folder of the test's own with the pack's arguments; every case of
// where --output may point is built in it.
class PackOutputTest : public ::testing::Test {
  protected:
    // Removes any folder left by an earlier run with the same process id, then builds the expected
    // bytes with assembleLanguagePack(1, 102), the image that pack() asks for with "es" and
    // version 102.
    void SetUp() override {
        folder_ = ::testing::TempDir() + "cli-pack-out-" + std::to_string(::getpid());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directory(folder_);
        LanguagePackImage image;
        ASSERT_FALSE(assembleLanguagePack(1, 102, image).refusal);
        pack_.assign(image.bytes().begin(), image.bytes().end());
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    Outcome pack(const std::string& output, const Launch& launch = {}) {
        return runCli({"pack", "--language", "es", "--pack-version", "102", "--output", output},
                      launch);
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::vector<std::string> entries(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string folder_;
    std::string pack_;
};

// The mode 0640 must survive the replacement; the chown to 4321 succeeds only for root, so
// ownership is checked only then.
TEST_F(PackOutputTest, RegularFileIsReplacedWholeKeepingItsMode) {
    const std::string target = path("pack.bin");
    std::ofstream(target) << "previous pack";
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // Only root may give a file away; it must then stay with its owner.
    const bool givenAway = ::chown(target.c_str(), 4321, 4321) == 0;
    const Outcome outcome = pack(target);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(slurp(target), pack_);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (givenAway) {
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4321u);
    }
    EXPECT_EQ(entries(folder_), std::vector<std::string>{"pack.bin"});
}

// Mode 0444 refuses the write even though root could write the file; the old content stays and no
// other file appears.
TEST_F(PackOutputTest, ReadOnlyFileIsRefusedEvenForRoot) {
    const std::string target = path("pack.bin");
    std::ofstream(target) << "kept";
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    const Outcome outcome = pack(target);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "Error: Cannot write " + target + ": Permission denied\n");
    EXPECT_EQ(slurp(target), "kept");
    EXPECT_EQ(entries(folder_), std::vector<std::string>{"pack.bin"});
}

// Writing through the second name must change the file both names share: both read the new pack
// and the link count stays at 2.
TEST_F(PackOutputTest, EveryNameOfAHardLinkedFileSeesTheNewPack) {
    const std::string first = path("first.bin");
    const std::string second = path("second.bin");
    std::ofstream(first) << "previous pack";
    ASSERT_EQ(::link(first.c_str(), second.c_str()), 0);
    EXPECT_EQ(pack(second).exitCode, 0);
    EXPECT_EQ(slurp(first), pack_);
    EXPECT_EQ(slurp(second), pack_);
    EXPECT_EQ(std::filesystem::hard_link_count(first), 2u);
}

// The link targets are relative, so they resolve inside the folder real; both links stay links,
// the existing target gets the pack, the dangling one's target is created, and real ends with no
// other files.
TEST_F(PackOutputTest, SymbolicLinkStaysALinkAndItsTargetIsReplacedInItsOwnFolder) {
    std::filesystem::create_directory(path("real"));
    const std::string target = path("real/pack.bin");
    std::ofstream(target) << "previous pack";
    const std::string link = path("link.bin");
    ASSERT_EQ(::symlink("real/pack.bin", link.c_str()), 0);
    const std::string dangling = path("dangling.bin");
    ASSERT_EQ(::symlink("real/new.bin", dangling.c_str()), 0);

    EXPECT_EQ(pack(link).exitCode, 0);
    EXPECT_EQ(pack(dangling).exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(slurp(target), pack_);
    EXPECT_EQ(slurp(path("real/new.bin")), pack_);
    EXPECT_EQ(entries(path("real")), (std::vector<std::string>{"new.bin", "pack.bin"}));
}

// The reader thread opens the FIFO and reads until end of file; the pack must be written into it,
// the FIFO must remain a FIFO and nothing else may appear in the folder.
TEST_F(PackOutputTest, FifoIsWrittenToAndNeverReplaced) {
    const std::string fifo = path("reader");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = slurp(fifo); });
    const Outcome outcome = pack(fifo);
    reader.join();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(received, pack_);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(entries(folder_), std::vector<std::string>{"reader"});
}

// A pack to a FIFO waits for a reader, and says so instead of hanging
// without a word.
TEST_F(PackOutputTest, FifoWithoutAReaderIsWaitedOnAloud) {
    const std::string fifo = path("reader");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Polls the tool's error file, which has the same path runCli uses since both run in this
    // process, for up to 20 s before opening the FIFO to read it.
    const auto readOnceToldOf = [&](pid_t) {
        testing::waitFor(
            [&] {
                return slurp(cliOutputPath("err")).find("Waiting for a reader") != std::string::npos;
            },
            std::chrono::seconds(20));
        received = slurp(fifo);
    };
    const Outcome outcome = pack(fifo, {.whileRunning = readOnceToldOf});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "Waiting for a reader of " + fifo + " ...\n");
    EXPECT_EQ(received, pack_);
}

// The reader takes a little and goes away: the failed write is reported
// with its reason, not taken for a finished pack.
TEST_F(PackOutputTest, DeviceThatStopsTakingBytesFailsTheRun) {
    const std::string fifo = path("reader");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened non-blocking so the open does not wait for a writer; the pipe is then cut to 4,096
    // bytes, too small to hold the pack.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 4096);
    // Waits until the tool has put some bytes in the pipe, then closes the only reader, so the
    // tool's next write fails with a broken pipe.
    const Outcome outcome = pack(fifo, {.whileRunning = [&](pid_t) {
                                     int pending = 0;
                                     while (pending == 0) {
                                         std::this_thread::sleep_for(milliseconds(5));
                                         ::ioctl(reader, FIONREAD, &pending);
                                     }
                                     ::close(reader);
                                 }});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "Error: Cannot write " + fifo + ": Broken pipe\n");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(PackOutputTest, PathsThatCannotTakeAFileGetOneLineAndLeaveNothing) {
    std::filesystem::create_directory(path("folder"));
    std::ofstream(path("plain")) << "x";
    struct Case {
        std::string output;
        std::string reason;
    };
    // Each path fails when opened for writing; the error line ends with the system's text for its
    // errno.
    const Case cases[] = {
        {path("missing/pack.bin"), "No such file or directory"},
        {path("folder"), "Is a directory"},
        {path("plain/pack.bin"), "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const Outcome outcome = pack(c.output);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, "Error: Cannot write " + c.output + ": " + c.reason + "\n");
    }
    // None of the failures left anything behind in the test folder or in the folder case.
    EXPECT_EQ(entries(folder_), (std::vector<std::string>{"folder", "plain"}));
    EXPECT_TRUE(entries(path("folder")).empty());
    // An empty --output is a usage error, exit 2.
    EXPECT_EQ(pack("").exitCode, 2);
}

// A global because Launch::prepare is a plain function pointer that cannot capture; it is set
// before runCli forks, so the child sees it.
std::string terminalForOutput;

void standardOutputOnTheTerminal() {
    // O_NOCTTY keeps the child from taking the pty as its controlling terminal.
    const int tty = ::open(terminalForOutput.c_str(), O_WRONLY | O_NOCTTY);
    ::dup2(tty, STDOUT_FILENO);
}

void standardOutputToAPipeNobodyReads() {
    int unread[2];
    if (::pipe(unread) != 0) return;
    ::close(unread[0]);
    ::dup2(unread[1], STDOUT_FILENO);
}

TEST_F(PackOutputTest, DashWritesToStandardOutputUnlessThatIsATerminal) {
    for (const char* output : {"-", "/dev/stdout"}) {
        // First through runCli, where standard output is a file, then through popen, where it is a
        // pipe; both must carry exactly the pack's bytes and exit 0.
        const Outcome toFile = pack(output);
        EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
        EXPECT_EQ(toFile.out, pack_) << output;
        // /dev/stdout on a pipe leads through a link of the process's own
        // to no name at all.
        const std::string command = std::string(OTDR_CLI_PATH) +
                                    " pack --language es --pack-version 102 --output " + output;
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string piped;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            piped.append(buffer, n);
        }
        EXPECT_EQ(::pclose(pipe), 0) << output;
        EXPECT_EQ(piped, pack_) << output;
    }

    testing::PtyPair terminal;
    terminalForOutput = terminal.path;
    // With standard output on a terminal, "-" is refused with exit 1, and the empty queue on the
    // master side shows no byte reached the terminal.
    const Outcome onTerminal =
        pack("-", {.prepare = standardOutputOnTheTerminal, .whileRunning = nullptr});
    EXPECT_EQ(onTerminal.exitCode, 1);
    EXPECT_NE(onTerminal.err.find("Standard output is a terminal"), std::string::npos)
        << onTerminal.err;
    int pending = -1;
    ::ioctl(terminal.master, FIONREAD, &pending);
    EXPECT_EQ(pending, 0);

    // A write to a pipe with no reader is reported with its reason and exit 1.
    const Outcome broken =
        pack("-", {.prepare = standardOutputToAPipeNobodyReads, .whileRunning = nullptr});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.err, "Error: Cannot write to standard output: Broken pipe\n");
}

TEST_F(CliTest, UnusableFirmwareFilesSayWhichAndWhy) {
    sim::SimulatedInstrument instrument;
    const std::string folder = ::testing::TempDir() + "cli-files-" + std::to_string(::getpid());
    std::filesystem::create_directory(folder);
    const std::string empty = folder + "/empty.bin";
    std::ofstream{empty};
    const std::string fifo = folder + "/fifo.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string file;
        std::string hint;
    };
    // A missing file, a folder, a FIFO and an empty file each get their own hint, and none of them
    // sends anything to the instrument.
    const Case cases[] = {
        {folder + "/missing.bin", folder + "/missing.bin does not exist."},
        {folder, folder + " is a folder; name the firmware file in it."},
        {fifo, fifo + " is not a regular file (a device, a FIFO or a socket)."},
        {empty, empty + " is empty (0 bytes); a firmware file holds the instrument's program."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome outcome = runCli({"firmware", "--port", instrument.devicePath(), c.file});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, "Error: File read error!\nHint: " + c.hint + "\n");
    }
    EXPECT_TRUE(instrument.received().empty());
    std::filesystem::remove_all(folder);
}

TEST_F(CliTest, UsageErrorsExitTwo) {
    // No arguments, a missing --port, a missing file and an unknown subcommand without its
    // arguments all exit 2.
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"firmware", firmware_},
                                                 {"firmware", "--port", "COM1"},
                                                 {"flash"}}) {
        EXPECT_EQ(runCli(args).exitCode, 2);
    }
    EXPECT_EQ(runCli({"--help"}).exitCode, 0);

    const Outcome unknown = runCli({"flash", "--port", "COM1", firmware_});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err.rfind("Unknown subcommand: flash\n", 0), 0u) << unknown.err;

    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
    };
    const std::string kNoPortName =
        " holds no port name or an empty one; name each port, such as COM1 or /dev/ttyUSB0, or "
        "list them as COM1,COM2";
    // Cases with an empty first line check only the exit code and the silence on standard output;
    // the others also check the first error line exactly.
    const Case cases[] = {
        {{"pack", "--language", "es", "--output", "p.bin", "--pack-version", ""}, ""},
        {{"pack", "--language", "es", "--output", "p.bin", "--pack-version", "0x64"}, ""},
        {{"pack", "--language", "es", "--output", "p.bin", "--pack-version", "+100"}, ""},
        {{"firmware", "--port", "COM1", ""}, ""},
        {{"--bogus"}, "Unknown option: --bogus"},
        {{"firmware", "--port", "COM1", "--bogus", firmware_}, "Unknown option: --bogus"},
        {{"firmware", "--bogus=1", "--port", "COM1", firmware_}, "Unknown option: --bogus"},
        {{"--port", "COM1", "firmware", firmware_},
         "Option --port goes after the subcommand, as in: otdr-upgrade-cli firmware --port ..."},
        {{"pack", "--language", "es", "--output", "p.bin", "--pack-version",
          "99999999999999999999"},
         "--pack-version: '99999999999999999999' is not one of 100, 101, 102"},
        {{"pack", "--language", "es", "--output", "p.bin", "--pack-version", "0100"},
         "--pack-version: '0100' is not one of 100, 101, 102"},
        {{"loopback", "--port", "COM1", "--bytes", "abc"},
         "--bytes: 'abc' is not a decimal number"},
        {{"firmware", "--port", ",", firmware_}, "--port: ','" + kNoPortName},
        {{"firmware", "--port", "", firmware_}, "--port: ''" + kNoPortName},
        {{"language", "--port= ", "--language", "es"}, "--port: ' '" + kNoPortName},
        {{"firmware", "--port", "COM1,,COM2", firmware_}, "--port: 'COM1,,COM2'" + kNoPortName},
        {{"loopback", "--port", " "}, "--port: ' '" + kNoPortName},
    };
    for (const Case& c : cases) {
        const Outcome outcome = runCli(c.args);
        EXPECT_EQ(outcome.exitCode, 2) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        if (!c.firstLine.empty()) {
            EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), c.firstLine);
        }
    }
    // A relative p.bin in the working folder must not be created by any refused command.
    EXPECT_FALSE(std::filesystem::exists("p.bin"));

    const Outcome version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // OTDR_VERSION is joined to the literal at compile time.
    EXPECT_EQ(version.out, "otdr-upgrade-cli " OTDR_VERSION "\n");
}

TEST_F(CliTest, InterruptEndsARunningUpgradeAndFreesThePort) {
    sim::Script silent;
    // A silent echo keeps the tool waiting for its answer, so the interrupt after 300 ms must end
    // the run well inside 2 s and leave the port free for a new open.
    silent.echo = sim::EchoFault::Silent;  // the tool would wait 9 s for it
    sim::SimulatedInstrument instrument(silent);
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = runCli({"firmware", "--port", instrument.devicePath(), firmware_},
                                   {.whileRunning = signalAfter(milliseconds(300))});
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(2000));
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("Interrupted: Upgrade stopped by the user."), std::string::npos);
    PosixSerialDriver driver;
    EXPECT_TRUE(driver.open(instrument.devicePath()));
}

TEST_F(CliTest, PackWritesExactlyTheImageAnUpgradeWouldSend) {
    const std::string output =
        ::testing::TempDir() + "cli-pack-" + std::to_string(::getpid()) + ".bin";
    // Each name maps to the position given with it, "es" to 1, "0" to 0 and "blank" to 6, and the
    // file must equal assembleLanguagePack's image for that position and version.
    for (const auto& [name, position, version] :
         {std::tuple{"es", 1, 102u}, std::tuple{"0", 0, 100u}, std::tuple{"blank", 6, 101u}}) {
        SCOPED_TRACE(name);
        const Outcome outcome = runCli({"pack", "--language", name, "--pack-version",
                                        std::to_string(version), "--output", output});
        EXPECT_EQ(outcome.exitCode, 0);
        LanguagePackImage image;
        ASSERT_FALSE(assembleLanguagePack(position, version, image).refusal);
        EXPECT_EQ(slurp(output), std::string(image.bytes().begin(), image.bytes().end()));
    }
    std::filesystem::remove(output);

    // Korean needs version 101 or later: version 100 is refused with exit 1 and no file.
    const Outcome refused =
        runCli({"pack", "--language", "ko", "--pack-version", "100", "--output", output});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "Language Version: Korea Start From V101, Not V100 !\n");
    EXPECT_FALSE(std::filesystem::exists(output));

    // The language "en" and version 99 are both usage errors, exit 2.
    EXPECT_EQ(
        runCli({"pack", "--language", "en", "--pack-version", "102", "--output", output}).exitCode,
        2);
    EXPECT_EQ(
        runCli({"pack", "--language", "de", "--pack-version", "99", "--output", output}).exitCode,
        2);
    const Outcome help = runCli({"pack", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("6  blank\tEnglish & none (blank pack)"), std::string::npos);
    EXPECT_NE(help.out.find("9  vi\tEnglish & Vietnamese"), std::string::npos);
}

TEST_F(CliTest, LanguageUpgradeReportsLikeTheFirmwareUpgrade) {
    sim::SimulatedInstrument instrument;
    // A language upgrade prints the same lines as a firmware one, except that the final line
    // carries no size.
    Outcome outcome = runCli({"language", "--port", instrument.devicePath(), "--language", "es"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out,
              "Transfer File...      File Size: 65536 bytes\n"
              "Program Flash...      File Size: 65536 bytes\n"
              "Program Flash Ok!\n");
    EXPECT_EQ(outcome.err, "");

    sim::Script old;
    // An instrument that reports pack version 100 refuses Portuguese, which starts at 101, before
    // anything is printed on standard output.
    old.packVersion = 100;
    sim::SimulatedInstrument oldInstrument(old);
    outcome = runCli({"language", "--port", oldInstrument.devicePath(), "--language", "pt"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Language Version: Portuguese Start From V101, Not V100 !\n");
}

}  // namespace
}  // namespace otdr
