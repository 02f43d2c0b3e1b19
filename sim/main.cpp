// otdr-sim: a simulated instrument on a pseudo-terminal, or on an existing
// tty with --tty. Prints the device to open as the serial port, then serves
// upgrade runs until interrupted.

#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "LoopbackCable.h"
#include "ProgressList.h"
#include "SimulatedInstrument.h"

namespace {

using otdr::sim::EchoFault;
using otdr::sim::RunReport;

// One line per run as it ends: what came, and on a paced line how long the
// line was left idle during the stream.
void printReport(const RunReport& run, bool paced) {
    // Any upgrade other than Firmware is printed as a language run; "flash reported" means the
    // whole announced stream arrived.
    std::fprintf(stderr, "otdr-sim: %s run, %u bytes announced, %zu received%s",
                 run.upgrade == otdr::sim::Upgrade::Firmware ? "firmware" : "language",
                 run.announcedSize, run.streamBytes, run.complete ? ", flash reported" : "");
    if (paced) {
        std::fprintf(stderr, ", line idle %.1f ms",
                     std::chrono::duration<double, std::milli>(run.lineIdle).count());
    }
    std::fprintf(stderr, "\n");
}

// Waits for SIGINT or SIGTERM, reporting each run as it ends.
void serveUntilSignalled(const otdr::sim::SimulatedInstrument& instrument, const sigset_t& signals,
                         bool paced) {
    std::size_t reported = 0;
    // The 100 ms tick sets how soon an ended run gets printed.
    const timespec tick{0, 100'000'000};
    // Returns a signal number only for a pending SIGINT or SIGTERM, which main blocks; timeouts
    // and interruptions return below zero and keep the loop going.
    while (::sigtimedwait(&signals, nullptr, &tick) < 0) {
        const auto reports = instrument.reports();
        // Runs are printed strictly in order: an ended run waits while an earlier one is still
        // open.
        while (reported < reports.size() && reports[reported].ended) {
            printReport(reports[reported++], paced);
        }
    }
    // After the signal, runs not yet ended are printed too, so every run gets one line.
    const auto reports = instrument.reports();
    while (reported < reports.size()) printReport(reports[reported++], paced);
}

// Makes the link if one was asked for; false after telling why not.
bool linkDevice(const std::string& link, const std::string& devicePath) {
    if (link.empty()) return true;
    std::error_code error;
    // Any old file at the link is removed first so create_symlink does not fail on it. A failed
    // remove goes unreported, because create_symlink sets the error code afresh.
    std::filesystem::remove(link, error);
    std::filesystem::create_symlink(devicePath, link, error);
    if (!error) return true;
    std::fprintf(stderr, "otdr-sim: cannot link %s: %s\n", link.c_str(), error.message().c_str());
    return false;
}

// A joined TX and RX instead of an instrument, until signalled.
int serveLoopback(const otdr::sim::LoopbackFaults& faults, const std::string& link,
                  const sigset_t& signals) {
    otdr::sim::LoopbackCable cable(faults);
    if (cable.devicePath().empty()) {
        std::fprintf(stderr, "otdr-sim: cannot create a pseudo-terminal\n");
        return 1;
    }
    if (!linkDevice(link, cable.devicePath())) return 1;
    std::printf("%s\n", cable.devicePath().c_str());
    std::fflush(stdout);
    // sigwaitinfo returns below zero when interrupted; loop until SIGINT or SIGTERM is actually
    // taken.
    while (::sigwaitinfo(&signals, nullptr) < 0) {
    }
    if (!link.empty()) std::filesystem::remove(link);
    // received() counts every byte read, including any swallowed or not echoed.
    std::fprintf(stderr, "otdr-sim: loopback, %zu bytes received\n", cable.received());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Simulated OTDR instrument on a pseudo-terminal."};
    otdr::sim::Script script;
    // Names are mapped to EchoFault after parsing; "ok" is EchoFault::None.
    std::string echo = "ok";
    // Replaces the Script default of a single 100 unless --progress is given; an empty --progress
    // means silence.
    std::string progress = "0,25,50,75,100";
    std::string link;
    std::string record;
    std::string existingTty;
    std::uint32_t sizeField = script.languageSizeField;
    // Zero here means no hang-up, so --hang-up-after 0 is the same as leaving it out; the same
    // holds for --stop-reading-after.
    std::size_t hangUpAfter = 0;

    app.add_flag("--paced", script.pacedAtLineRate, "Take bytes no faster than 115,200 baud");
    app.add_option("--echo", echo, "Firmware size echo: ok, ff, wrong, short, silent")
        ->check(CLI::IsMember({"ok", "ff", "wrong", "short", "silent"}));
    app.add_option("--progress", progress,
                   "Flash progress bytes, each optionally VALUE@DELAY_MS; empty for silence");
    app.add_option("--pack-version", script.packVersion, "Language pack version to report");
    app.add_option("--size-field", sizeField, "Size field of the language reply");
    app.add_option("--reply-bytes", script.languageReplyBytes, "Bytes of the language reply");
    std::string filler;
    // The validator returns an empty string to accept and a message to refuse, so the value is
    // either absent or exactly 16 hex digits.
    app.add_option("--reply-filler", filler, "Bytes 4..11 of the language reply, 16 hex digits")
        ->check([](const std::string& hex) {
            return hex.size() == 16 &&
                           hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos
                       ? std::string()
                       : std::string("16 hex digits expected");
        });
    // Read as int so CLI::Range can refuse values outside 0..255 before they are narrowed to
    // bytes.
    std::vector<int> noise;
    app.add_option("--noise", noise,
                   "Bytes sent right behind the size reply, so the tool gets them while it "
                   "streams (comma-separated, 0..255)")
        ->delimiter(',')
        ->check(CLI::Range(0, 255));
    app.add_option("--hang-up-after", hangUpAfter, "Hang up after this many data bytes");
    std::size_t stopReadingAfter = 0;
    app.add_option("--stop-reading-after", stopReadingAfter,
                   "Take no more bytes, line still up, after this many data bytes");
    // Seeded from the Script default, so leaving out --idle-limit keeps 2000 ms.
    int idleLimitMs = static_cast<int>(script.sessionIdleLimit.count());
    app.add_option("--idle-limit", idleLimitMs,
                   "End a run when the tool is quiet this many ms mid-step (default 2000)")
        ->check(CLI::PositiveNumber);
    app.add_option("--tty", existingTty,
                   "Serve this existing tty, the instrument's end of a real line, instead of a "
                   "new pseudo-terminal");
    app.add_option("--link", link, "Also make this symbolic link to the device");
    app.add_option("--record", record, "On exit, write every byte received to this file");
    bool loopback = false;
    otdr::sim::LoopbackFaults faults;
    // Offset 0 is valid, so whether the option was given is read from app.count after parsing, not
    // from its value.
    std::size_t flipBitAt = 0;
    double delayPerByteMs = 0;
    app.add_flag("--loopback", loopback,
                 "Be a cable with TX joined to RX instead of an instrument");
    app.add_flag("--swallow-xon-xoff", faults.swallowXonXoff,
                 "Loopback: drop the bytes 0x11 and 0x13")
        ->needs("--loopback");
    app.add_option("--flip-bit-at", flipBitAt,
                   "Loopback: flip the lowest bit of the byte at this offset")
        ->needs("--loopback");
    app.add_option("--delay-per-byte", delayPerByteMs, "Loopback: hold each byte this many ms")
        ->check(CLI::NonNegativeNumber)
        ->needs("--loopback");
    app.add_flag("--echo-nothing", faults.echoNothing, "Loopback: send nothing back")
        ->needs("--loopback");
    // Returns from main on --help or on a parse or validation error.
    CLI11_PARSE(app, argc, argv);
    if (app.count("--flip-bit-at") > 0) faults.flipBitAt = flipBitAt;
    // Fractional milliseconds survive as microseconds, truncated: 0.25 gives 250 µs, 0.0004 gives
    // 0.
    faults.delayPerByte =
        std::chrono::microseconds(static_cast<long long>(delayPerByteMs * 1000.0));
    script.sessionIdleLimit = std::chrono::milliseconds(idleLimitMs);

    const std::pair<const char*, EchoFault> echoes[] = {{"ok", EchoFault::None},
                                                        {"ff", EchoFault::AllFF},
                                                        {"wrong", EchoFault::Wrong},
                                                        {"short", EchoFault::Short},
                                                        {"silent", EchoFault::Silent}};
    for (const auto& [name, fault] : echoes) {
        if (echo == name) script.echo = fault;
    }
    const auto steps = otdr::sim::parseProgressList(progress);
    if (!steps) {
        std::fprintf(stderr, "otdr-sim: bad --progress list (bytes 0..255, VALUE@DELAY_MS): %s\n",
                     progress.c_str());
        // Exit 2 for a bad argument, against 1 when the device cannot be served.
        return 2;
    }
    script.progress = *steps;
    script.languageSizeField = sizeField;
    // filler is empty or 16 hex digits, so this fills all 8 bytes or none: "0a0b..." gives 0x0a,
    // 0x0b and so on.
    for (std::size_t i = 0; i < filler.size() / 2; ++i) {
        script.languageFiller[i] =
            static_cast<std::uint8_t>(std::stoi(filler.substr(2 * i, 2), nullptr, 16));
    }
    for (const int byte : noise)
        script.noiseDuringStream.push_back(static_cast<std::uint8_t>(byte));
    if (hangUpAfter > 0) script.hangUpAfterStreamBytes = hangUpAfter;
    if (stopReadingAfter > 0) script.stopReadingAfterStreamBytes = stopReadingAfter;

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before any thread starts, so every thread inherits the mask and the signals stay
    // pending for sigtimedwait or sigwaitinfo instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // The instrument script plays no part in loopback.
    if (loopback) return serveLoopback(faults, link, signals);

    otdr::sim::SimulatedInstrument instrument(script, existingTty);
    if (instrument.devicePath().empty()) {
        if (existingTty.empty()) {
            std::fprintf(stderr, "otdr-sim: cannot create a pseudo-terminal\n");
        } else {
            // The constructor returns right after the failed open or tty setup without starting
            // its thread, so errno still tells why.
            std::fprintf(stderr, "otdr-sim: cannot serve %s: %s\n", existingTty.c_str(),
                         std::strerror(errno));
        }
        return 1;
    }
    if (!linkDevice(link, instrument.devicePath())) return 1;
    // Only the device path goes to stdout, flushed at once, so a process reading the pipe learns
    // where to connect before any run.
    std::printf("%s\n", instrument.devicePath().c_str());
    std::fflush(stdout);

    serveUntilSignalled(instrument, signals, script.pacedAtLineRate);

    if (!link.empty()) std::filesystem::remove(link);
    if (!record.empty()) {
        // Taken after the signal while the instrument's thread still runs; received() copies under
        // the mutex.
        const auto bytes = instrument.received();
        std::ofstream(record, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
    // Leaving main destroys the instrument, which stops and joins its thread and closes the line.
    return 0;
}
