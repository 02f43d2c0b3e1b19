#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "LanguageCatalogue.h"
#include "PosixSerialDriver.h"
#include "SimulatedInstrument.h"

namespace otdr {
namespace {

using std::chrono::milliseconds;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string slurp(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// Runs the command-line program with standard output and error on files
// (so no progress bar), optionally sending Ctrl+C after a while.
Outcome runCli(const std::vector<std::string>& args,
               std::optional<milliseconds> interruptAfter = std::nullopt) {
    // Tests run in parallel processes; each keeps to files of its own.
    const std::string prefix = ::testing::TempDir() + "cli-" + std::to_string(::getpid());
    const std::string outPath = prefix + "-out.txt";
    const std::string errPath = prefix + "-err.txt";
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(OTDR_CLI_PATH)};
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(OTDR_CLI_PATH, argv.data());
        ::_exit(127);
    }
    if (interruptAfter) {
        std::this_thread::sleep_for(*interruptAfter);
        ::kill(child, SIGINT);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(outPath), slurp(errPath)};
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return outcome;
}

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        firmware_ = ::testing::TempDir() + "cli-firmware-" + std::to_string(::getpid()) + ".bin";
        std::ofstream(firmware_, std::ios::binary) << std::string(3000, '\x5A');
    }
    void TearDown() override { std::filesystem::remove(firmware_); }

    std::string firmware_;
};

TEST_F(CliTest, SuccessPrintsTheStatusLinesAndExitsZero) {
    sim::SimulatedInstrument instrument;
    const Outcome outcome = runCli({"firmware", "--port", instrument.devicePath(), firmware_});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out,
              "Transfer File...      File Size: 3000 bytes\n"
              "Program Flash...      File Size: 3000 bytes\n"
              "Program Flash Ok!      File Size: 3000 bytes\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(instrument.sessions().at(0).stream.size(), 3000u);
}

TEST_F(CliTest, FailuresPrintCaptionAndTextOnStandardErrorAndExitOne) {
    sim::Script refusing;
    refusing.echo = sim::EchoFault::AllFF;
    sim::SimulatedInstrument instrument(refusing);

    Outcome outcome = runCli({"firmware", "--port", instrument.devicePath(), "/nonexistent.bin"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Error: File read error!\n");

    outcome = runCli({"firmware", "--port", instrument.devicePath(), firmware_});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "Transfer File...      File Size: 3000 bytes\n");
    EXPECT_EQ(outcome.err, "Com Port Read Error: Read File Size From Vantrex!\n");

    outcome = runCli({"firmware", "--port", "/nonexistent/tty", firmware_});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "Error: Com Port Init Error!\n");
}

TEST_F(CliTest, UsageErrorsExitTwo) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"firmware", firmware_},
                                                 {"firmware", "--port", "COM1"},
                                                 {"flash"}}) {
        EXPECT_EQ(runCli(args).exitCode, 2);
    }
    EXPECT_EQ(runCli({"--help"}).exitCode, 0);
}

TEST_F(CliTest, InterruptEndsARunningUpgradeAndFreesThePort) {
    sim::Script silent;
    silent.echo = sim::EchoFault::Silent;  // the tool would wait 9 s for it
    sim::SimulatedInstrument instrument(silent);
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome =
        runCli({"firmware", "--port", instrument.devicePath(), firmware_}, milliseconds(300));
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(2000));
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("Interrupted: Upgrade stopped by the user."), std::string::npos);
    PosixSerialDriver driver;
    EXPECT_TRUE(driver.open(instrument.devicePath()));
}

TEST_F(CliTest, PackWritesExactlyTheImageAnUpgradeWouldSend) {
    const std::string output =
        ::testing::TempDir() + "cli-pack-" + std::to_string(::getpid()) + ".bin";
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

    const Outcome refused =
        runCli({"pack", "--language", "ko", "--pack-version", "100", "--output", output});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "Language Version: Korea Start From V101, Not V100 !\n");
    EXPECT_FALSE(std::filesystem::exists(output));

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
    Outcome outcome = runCli({"language", "--port", instrument.devicePath(), "--language", "es"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out,
              "Transfer File...      File Size: 65536 bytes\n"
              "Program Flash...      File Size: 65536 bytes\n"
              "Program Flash Ok!\n");
    EXPECT_EQ(outcome.err, "");

    sim::Script old;
    old.packVersion = 100;
    sim::SimulatedInstrument oldInstrument(old);
    outcome = runCli({"language", "--port", oldInstrument.devicePath(), "--language", "pt"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Language Version: Portuguese Start From V101, Not V100 !\n");
}

}  // namespace
}  // namespace otdr
