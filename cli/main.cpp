#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>

#include "FirmwareWorker.h"
#include "Interrupt.h"
#include "PortListing.h"
#include "PortNames.h"
#include "PosixSerialDriver.h"
#include "TerminalHost.h"

namespace otdr {
namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int runFirmware(const std::string& port, const std::string& file) {
    endRunsOnInterrupt();
    TerminalHost host({port, file, -1}, stdout, stderr, ::isatty(STDERR_FILENO) != 0);
    PosixSerialDriver driver;
    FirmwareWorker(host, driver).run();
    return host.succeeded() ? kExitSuccess : kExitFailure;
}

int listPorts() {
    for (int position = 0; position < 4; ++position) {
        const std::string name = comNameForPosition(position).value_or("");
        std::printf("%s -> %s\n", name.c_str(), devicePathForPortName(name).value_or("").c_str());
    }
    const auto devices = presentSerialDevices();
    std::printf("Serial devices present:%s\n", devices.empty() ? " none" : "");
    for (const auto& device : devices) std::printf("  %s\n", device.c_str());
    return kExitSuccess;
}

}  // namespace
}  // namespace otdr

int main(int argc, char** argv) {
    CLI::App app{"Upgrades the firmware of an OTDR over a serial line."};
    app.require_subcommand(1);

    std::string port;
    std::string file;
    auto* firmware = app.add_subcommand("firmware", "Send a firmware file to the instrument.");
    firmware->add_option("--port", port, "COM1..COM4 or a device path such as /dev/ttyUSB0")
        ->required();
    firmware->add_option("FILE", file, "The firmware file (*.bin)")->required();

    auto* ports = app.add_subcommand("ports", "List the COM names and the serial devices present.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        app.exit(error);
        return otdr::kExitUsage;
    }

    if (firmware->parsed()) return otdr::runFirmware(port, file);
    if (ports->parsed()) return otdr::listPorts();
    return otdr::kExitUsage;
}
