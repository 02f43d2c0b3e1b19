#include <CLI/CLI.hpp>
#include <cstdio>

#include "ArgumentErrors.h"
#include "Console.h"
#include "DecoratedRun.h"
#include "DiagnosedRun.h"
#include "FileHints.h"
#include "FirmwareWorker.h"
#include "Interrupt.h"
#include "JsonHost.h"
#include "JsonText.h"
#include "LanguageCatalogue.h"
#include "LanguageWorker.h"
#include "Loopback.h"
#include "PackOutput.h"
#include "PortHints.h"
#include "PortListing.h"
#include "PortNames.h"
#include "PortRuns.h"
#include "TerminalHost.h"
#include "TraceFolder.h"
#include "TraceTarget.h"

namespace otdr {
namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The worker of an upgrade, on one port or many, with what it loaded first.
template <typename Worker, typename... Loaded>
WorkerRun workerRun(const Loaded&... loaded) {
    return [loaded...](WorkerHost& host, SerialDriver& driver) {
        Worker(host, driver, loaded...).run();
    };
}

// Sends bytes read before the run instead of reading the file itself.
WorkerRun sending(const FirmwareBytes& bytes) { return workerRun<FirmwareWorker>(bytes); }

struct RunOutcome {
    int exitCode = kExitFailure;
    std::vector<std::string> hints;
    // False when the trace could not be begun, and nothing ran.
    bool ran = false;
};

// The worker sees `shown`, which passes everything on to `host`.
RunOutcome diagnosedRun(WorkerHost& shown, TerminalHost& host, const WorkerRun& run,
                        const RunRequest& request, RunTableRow& row) {
    const auto diagnosed = DiagnosedRun::start(request, shown, stderr, row);
    if (!diagnosed) return {};
    const OpenFailure failure = runDecorated(run, shown, {row, diagnosed.get()});
    std::vector<std::string> hints;
    // The worker's own message about the port has been shown last.
    if (auto hint = portHint(failure, host.selectedPortName())) {
        hints.push_back(std::move(*hint));
    }
    if (auto hint = host.succeeded() ? std::nullopt : firmwareFileHint(host.firmwarePath())) {
        hints.push_back(std::move(*hint));
    }
    StreamNotes notes(stderr);
    KeptNotes kept(notes);
    const int exitCode =
        diagnosed->finish(host.succeeded() ? kExitSuccess : kExitFailure, hints, kept);
    return {exitCode, kept.hints(), true};
}

// The row is taken before the trace opens, so that an interrupt from then
// on ends the trace too. With JSON Lines the run's lines and progress
// become objects, and its result and the summary follow its end.
int runUpgrade(TerminalHost::Choices choices, const WorkerRun& run, const RunRequest& request,
               JsonLines* json) {
    RunTableRow row(0, choices.portName);
    const std::string port = choices.portName;
    TerminalHost host(std::move(choices), stdout, stderr, !json && standardErrorIsTerminal());
    if (!json) return diagnosedRun(host, host, run, request, row).exitCode;
    JsonHost shown(host, *json, 0, port);
    const RunOutcome outcome = diagnosedRun(shown, host, run, request, row);
    if (!outcome.ran) shown.noteFailure("Error: Cannot write trace " + request.tracePath);
    shown.finish(outcome.hints, outcome.exitCode);
    json->summary();
    return outcome.exitCode;
}

// One port, with its hints and trace. The firmware is read whole before the
// trace is opened for writing, so that nothing the run writes can change
// what it sends; a file that cannot be read is left to the run, whose
// message then goes to the trace too.
int upgradeOnePort(const std::string& port, TerminalHost::Choices choices, WorkerRun run,
                   RunRequest request, bool asJson) {
    if (!request.tracePath.empty()) {
        if (const auto refusal = refuseTraceTarget(request.tracePath, port, choices.firmwarePath)) {
            std::fprintf(stderr, "%s\n", refusal->c_str());
            return kExitUsage;
        }
    }
    choices.portName = port;
    if (!choices.firmwarePath.empty()) {
        request.firmware = readFirmwareBytes(choices.firmwarePath);
        if (request.firmware) run = sending(request.firmware);
    }
    std::optional<JsonLines> json;
    if (asJson) json.emplace();
    return runUpgrade(std::move(choices), run, request, json ? &*json : nullptr);
}

// Each port's own request: the same run, with its own trace in the folder
// when one is asked for.
std::vector<RunRequest> requestsPerPort(const std::vector<std::string>& ports,
                                        const RunRequest& request) {
    std::vector<RunRequest> requests(ports.size(), request);
    if (request.tracePath.empty()) return requests;
    const std::vector<std::string> traces = tracePathsIn(request.tracePath, ports);
    for (std::size_t i = 0; i < ports.size(); ++i) requests[i].tracePath = traces[i];
    return requests;
}

// The firmware every port is to get, read once; null once its failure and
// hint are told, with JSON Lines as each port's result.
FirmwareBytes firmwareForEveryPort(const TerminalHost::Choices& choices,
                                   const std::vector<std::string>& ports, JsonLines* json) {
    TerminalHost fileHost(choices, stdout, stderr, false);
    std::optional<JsonHost> fileJson;
    if (json) fileJson.emplace(fileHost, *json, 0, ports[0]);
    FirmwareBytes bytes =
        loadChosenFirmware(fileJson ? static_cast<WorkerHost&>(*fileJson) : fileHost);
    if (bytes) return bytes;
    std::vector<std::string> hints;
    if (const auto hint = firmwareFileHint(choices.firmwarePath)) {
        std::fprintf(stderr, "Hint: %s\n", hint->c_str());
        hints.push_back(*hint);
    }
    if (json) json->failEveryPort(ports, fileJson->message(), hints);
    return nullptr;
}

// Several ports are checked before any opens, and the firmware file is
// read once for all of them, before the trace folder is written to.
int upgrade(const std::vector<std::string>& ports, TerminalHost::Choices choices, WorkerRun run,
            RunRequest request, bool asJson) {
    if (ports.size() == 1) {
        return upgradeOnePort(ports[0], std::move(choices), run, request, asJson);
    }
    auto refusal = refusePorts(ports);
    if (!refusal && !request.tracePath.empty()) {
        refusal = refuseTraceFolder(request.tracePath, ports, choices.firmwarePath);
    }
    if (refusal) {
        std::fprintf(stderr, "%s\n", refusal->c_str());
        return kExitUsage;
    }
    std::optional<JsonLines> json;
    if (asJson) json.emplace();
    JsonLines* const lines = json ? &*json : nullptr;
    if (!choices.firmwarePath.empty()) {
        request.firmware = firmwareForEveryPort(choices, ports, lines);
        if (!request.firmware) return kExitFailure;
        run = sending(request.firmware);
    }
    if (const auto failure = request.tracePath.empty() ? std::nullopt
                                                       : makeTraceFolder(request.tracePath)) {
        std::fprintf(stderr, "%s\n", failure->c_str());
        if (json) json->failEveryPort(ports, *failure, {});
        return kExitFailure;
    }
    return runOnPorts(ports, choices, run, requestsPerPort(ports, request), lines);
}

int writePack(int position, std::uint32_t version, const std::string& output) {
    LanguagePackImage image;
    const Assembly assembly = assembleLanguagePack(position, version, image);
    if (assembly.refusal) {
        std::fprintf(stderr, "%s: %s\n", kLanguageVersionCaption, assembly.refusal->c_str());
        return kExitFailure;
    }
    if (const auto failure = writePackOutput(output, image.bytes())) {
        std::fprintf(stderr, "Error: %s\n", failure->c_str());
        return kExitFailure;
    }
    return kExitSuccess;
}

// One object per serial device present; the COM names of the list are
// the text's alone.
int listPortsAsJson() {
    for (const PresentPort& port : presentSerialPorts()) {
        JsonObject object;
        object.text("name", port.name);
        object.text("device", devicePathForPortName(port.name).value_or(port.name));
        const std::string line = object.text("description", port.description).line() + "\n";
        std::fputs(line.c_str(), stdout);
    }
    std::fflush(stdout);
    return kExitSuccess;
}

int listPorts() {
    for (int position = 0; position < 4; ++position) {
        const std::string name = comNameForPosition(position).value_or("");
        std::printf("%s -> %s\n", name.c_str(), devicePathForPortName(name).value_or("").c_str());
    }
    const std::vector<PresentPort> present = presentSerialPorts();
    std::printf("Serial devices present:%s\n", present.empty() ? " none" : "");
    for (const PresentPort& port : present) std::printf("  %s\n", describedPortName(port).c_str());
    return kExitSuccess;
}

std::string languageHelp() {
    std::string text = "LANG is a name or a list position:";
    for (int position = 0; position < kCataloguePositions; ++position) {
        const CatalogueEntry* entry = catalogueEntry(position);
        text += "\n  " + std::to_string(position) + "  " + entry->shortName + "\tEnglish & " +
                entry->secondLanguage;
    }
    return text;
}

// Accepts zh, es, ... or 0..9 and stores the list position.
CLI::Option* addLanguageOption(CLI::App* command, int& position) {
    return command
        ->add_option_function<std::string>(
            "--language",
            [&position](const std::string& name) { position = positionForName(name).value_or(-1); },
            "The language pair: zh es pt ru de it blank ko fr vi, or 0..9")
        ->check([](const std::string& name) {
            return positionForName(name) ? std::string() : "unknown language: " + name;
        })
        ->required();
}

// A file for one port, a folder for several: "-" is refused, as the trace
// would mix with the messages on standard error.
void addTraceOption(CLI::App* command, std::string& trace) {
    command
        ->add_option("--trace", trace,
                     "Log every call and byte of the run to this file (a file, never - or the "
                     "port or firmware file); with several --port, to this folder, one "
                     "<port>.trace.txt per port")
        ->check(notEmpty());
}

void addJsonOption(CLI::App* command, bool& json) {
    command->add_flag("--json", json,
                      "JSON Lines on standard output instead of text; messages stay on standard "
                      "error");
}

// CLI11 reports a word it does not know as a missing subcommand.
std::optional<std::string> unknownSubcommand(const CLI::App& app) {
    if (!app.get_subcommands().empty()) return std::nullopt;
    const std::vector<std::string> left = app.remaining();
    if (left.empty() || left.front().starts_with('-')) return std::nullopt;
    return left.front();
}

}  // namespace
}  // namespace otdr

int main(int argc, char** argv) {
    otdr::endRunsOnInterrupt();
    otdr::prepareConsole(argc, argv);

    CLI::App app{"Upgrades the firmware or the language pack of an OTDR over a serial line."};
    app.require_subcommand(1);
    // "/x" is a path on every platform, never an option; subcommands
    // inherit this.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", "otdr-upgrade-cli " OTDR_VERSION);

    std::vector<std::string> portNames;
    std::string file;
    int language = -1;
    std::uint32_t version = 0;
    std::string output;
    std::string trace;
    bool json = false;

    auto* firmware = app.add_subcommand("firmware", "Send a firmware file to the instrument.");
    firmware
        ->add_option("--port", portNames,
                     "COM1..COM4 or a device path such as /dev/ttyUSB0; "
                     "repeat it, or give a list, for several at once")
        ->required()
        ->delimiter(',')
        ->allow_extra_args(false);
    firmware->add_option("FILE", file, "The firmware file (*.bin)")
        ->required()
        ->check(otdr::notEmpty());
    otdr::addTraceOption(firmware, trace);
    otdr::addJsonOption(firmware, json);

    auto* languageCommand =
        app.add_subcommand("language", "Send a language pack to the instrument.");
    languageCommand->add_option("--port", portNames, "COM1..COM4 or a device path; repeatable")
        ->required()
        ->delimiter(',')
        ->allow_extra_args(false);
    otdr::addLanguageOption(languageCommand, language);
    otdr::addTraceOption(languageCommand, trace);
    otdr::addJsonOption(languageCommand, json);
    languageCommand->footer(otdr::languageHelp());

    auto* pack = app.add_subcommand(
        "pack", "Write the language pack an upgrade would send, for support and inspection.");
    otdr::addLanguageOption(pack, language);
    pack->add_option("--pack-version", version, "The instrument's pack version")
        ->check(otdr::decimalOneOf({100, 101, 102}))
        ->required();
    pack->add_option("--output", output,
                     "The file to write (65,536 bytes), or - for standard output")
        ->required()
        ->check(otdr::notEmpty());
    pack->footer(otdr::languageHelp());

    auto* ports = app.add_subcommand("ports", "List the COM names and the serial devices present.");
    otdr::addJsonOption(ports, json);

    std::string loopbackPort;
    std::size_t loopbackBytes = otdr::kLoopbackRandomBytes;
    auto* loopback = app.add_subcommand(
        "loopback", "Test the cable and adapter alone, with TX and RX joined at the far end.");
    loopback->add_option("--port", loopbackPort, "COM1..COM4 or a device path")->required();
    loopback->add_option("--bytes", loopbackBytes, "Pseudo-random bytes after the 256 values")
        ->capture_default_str()
        ->check(otdr::decimalDigits())
        ->check(CLI::Range(std::size_t{0}, otdr::kLoopbackMaxRandomBytes));
    otdr::addJsonOption(loopback, json);

    if (const auto problem = otdr::emptyPortError({argv + 1, argv + argc})) {
        std::fprintf(stderr, "%s\nRun with --help for more information.\n", problem->c_str());
        return otdr::kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& versionRequest) {
        return app.exit(versionRequest);
    } catch (const CLI::ParseError& error) {
        if (const auto problem = otdr::argumentError(app, {argv + 1, argv + argc})) {
            std::fprintf(stderr, "%s\nRun with --help for more information.\n", problem->c_str());
            return otdr::kExitUsage;
        }
        if (const auto word = otdr::unknownSubcommand(app)) {
            std::fprintf(
                stderr,
                "Unknown subcommand: %s\nExpected firmware, language, pack, ports or loopback. "
                "Run with --help for more information.\n",
                word->c_str());
            return otdr::kExitUsage;
        }
        app.exit(error);
        return otdr::kExitUsage;
    }

    const std::string commandLine = otdr::commandLineOf(argc, argv);
    if (firmware->parsed()) {
        return otdr::upgrade(portNames, {"", file, -1}, otdr::workerRun<otdr::FirmwareWorker>(),
                             {otdr::UpgradeKind::Firmware, commandLine, trace, nullptr}, json);
    }
    if (languageCommand->parsed()) {
        return otdr::upgrade(portNames, {"", "", language}, otdr::workerRun<otdr::LanguageWorker>(),
                             {otdr::UpgradeKind::Language, commandLine, trace, nullptr}, json);
    }
    if (pack->parsed()) return otdr::writePack(language, version, output);
    if (ports->parsed()) return json ? otdr::listPortsAsJson() : otdr::listPorts();
    if (loopback->parsed()) {
        return json ? otdr::runLoopbackAsJson(loopbackPort, loopbackBytes, stderr)
                    : otdr::runLoopback(loopbackPort, loopbackBytes, stdout, stderr);
    }
    return otdr::kExitUsage;
}
