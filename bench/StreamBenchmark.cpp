// Streams data one write per byte, as the workers do, and prints how fast
// that goes: through the POSIX driver into the simulated instrument, beside
// a bare write(2) loop on a pseudo-terminal, and with the simulator paced at
// the 115,200-baud line rate against the theoretical line time.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "PosixSerialDriver.h"
#include "SimulatedInstrument.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Password, size, echo, the bytes, the flash report: one firmware run.
double streamThroughDriver(otdr::sim::SimulatedInstrument& instrument, std::uint32_t bytes) {
    // Returns -1 when the port cannot be opened, so a report line shows negative rates rather than
    // a time.
    otdr::PosixSerialDriver driver;
    auto device = driver.open(instrument.devicePath());
    if (!device) return -1;
    otdr::LineSettings line{115200, 8, otdr::Parity::None, otdr::StopBits::One};
    otdr::Timeouts timeouts{0, 2000, 1000, 0, 0};
    device->setLineSettings(line);
    device->setTimeouts(timeouts);
    const std::uint8_t header[] = {'m', 'i', 'v', 'o', 'k', 'a', 'r', 't'};
    device->write(header, sizeof header);
    // The size goes most significant byte first: 65536 is 0x00010000 and goes out as 00, 01, 00,
    // 00.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto b = static_cast<std::uint8_t>(bytes >> shift);
        device->write(&b, 1);
    }
    std::uint8_t echo[4];
    std::size_t received = 0;
    // Waiting for the four echoed size bytes keeps the handshake out of the timed stream.
    device->read(echo, 4, received);

    const auto start = Clock::now();
    for (std::uint32_t i = 0; i < bytes; ++i) {
        // Each byte is the index's low byte, so the data runs 0 to 255 over and over.
        const auto b = static_cast<std::uint8_t>(i);
        // One write per byte, as the workers stream; a failed write ends the run with -1.
        if (!device->write(&b, 1)) return -1;
    }
    std::uint8_t progress = 0;
    device->read(&progress, 1, received);  // the instrument has all of it
    // The clock stops only after the instrument answers, so the time covers delivery and not just
    // bytes queued in the driver.
    return secondsSince(start);
}

// A baseline with neither driver nor simulator: one-byte write(2) calls on a raw pseudo-terminal,
// while a reader thread drains the master side.
double bareWriteLoop(std::uint32_t bytes) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master);
    ::unlockpt(master);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    // Raw mode keeps the line discipline from echoing or translating bytes, so the bytes written
    // are the bytes the master reads.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    std::atomic<std::uint32_t> drained{0};
    std::thread reader([&] {
        std::uint8_t buffer[4096];
        // The reader stops once every byte has been counted, or when a read returns zero or an
        // error.
        while (drained < bytes) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            drained += static_cast<std::uint32_t>(n);
        }
    });
    const auto start = Clock::now();
    for (std::uint32_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<std::uint8_t>(i);
        if (::write(slave, &b, 1) != 1) break;
    }
    // Joining before the clock is read makes the time include the bytes' arrival at the master,
    // not only the writes.
    reader.join();
    const double seconds = secondsSince(start);
    ::close(slave);
    ::close(master);
    return seconds;
}

void report(const char* what, std::uint32_t bytes, double seconds) {
    std::printf("%-44s %9u bytes %8.3f s %12.0f bytes/s %8.2f us/byte\n", what, bytes, seconds,
                bytes / seconds, seconds * 1e6 / bytes);
}

}  // namespace

int main(int argc, char** argv) {
    const double mib = argc > 1 ? std::atof(argv[1]) : 4.0;
    // The first argument is in MiB, 4 by default; 1.5 gives 1572864 bytes.
    const auto bytes = static_cast<std::uint32_t>(mib * 1024 * 1024);
    // The paced run sends only 64 KiB, because at line rate each byte takes about 87 us and the
    // run already lasts nearly 6 s.
    const std::uint32_t pacedBytes = 65536;

    {
        // Each simulator lives in a block of its own, so it is gone before the next measurement
        // starts.
        otdr::sim::SimulatedInstrument instrument;
        report("POSIX driver -> simulator, unpaced", bytes, streamThroughDriver(instrument, bytes));
    }
    report("bare write(2) per byte on a pty", bytes, bareWriteLoop(bytes));
    {
        otdr::sim::Script script;
        script.pacedAtLineRate = true;
        otdr::sim::SimulatedInstrument instrument(script);
        const double seconds = streamThroughDriver(instrument, pacedBytes);
        report("POSIX driver -> simulator paced at 115200", pacedBytes, seconds);
        // 8N1 costs 10 bits a byte (start, 8 data, stop): 65536 * 10 / 115200 is about 5.689 s.
        const double theory = pacedBytes * 10.0 / 115200.0;
        std::printf("%-44s %9u bytes %8.3f s  (measured/theoretical = %.3f)\n",
                    "theoretical time at 115200 baud, 8N1", pacedBytes, theory, seconds / theory);
        const auto reports = instrument.reports();
        if (!reports.empty()) {
            const double idle = std::chrono::duration<double>(reports[0].lineIdle).count();
            // The busy share counts the theoretical time as line work: 5.689 s with 0.1 s idle
            // gives about 98.27 % busy.
            std::printf("%-44s %9s       %8.3f ms (line %.3f %% busy)\n",
                        "line idle during the paced stream", "", idle * 1e3,
                        100.0 * theory / (theory + idle));
        }
    }
    return 0;
}
