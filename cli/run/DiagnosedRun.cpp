/*
 * Wraps one upgrade run with a watch that writes an optional trace and gathers line facts for
 * hints. start opens the trace and writes its header before the worker touches the port. The
 * worker then runs through host() and driverThrough(), as runDecorated does. finish adds the hints
 * and the outcome, then closes the trace. For a language run, the header installs a callback so
 * that the instrument's reply adds the pack version and image sum. commandLineOf builds the
 * command line the header records.
 */
#include "DiagnosedRun.h"

#include <vector>

#include "Handshake.h"
#include "LanguageCatalogue.h"
#include "LanguageReply.h"
#include "PortNames.h"
#include "ProtocolHints.h"
#include "TraceTarget.h"

namespace otdr {

namespace {

void refuseTrace(std::FILE* err, const std::string& path, const std::string& reason) {
    std::fprintf(err, "%s\n", cannotWriteTrace(path, reason).c_str());
}

}  // namespace

// Returns null only when a trace was asked for and cannot be created or written, and by then the
// reason has gone to err. Without a trace path the run is still returned for its hints, with
// nothing traced.
std::unique_ptr<DiagnosedRun> DiagnosedRun::start(const RunRequest& request, WorkerHost& host,
                                                  std::FILE* err, RunTableRow& row) {
    std::unique_ptr<TraceFile> trace;
    if (!request.tracePath.empty()) {
        std::string reason;
        trace = TraceFile::create(request.tracePath, reason, row);
        if (!trace) {
            refuseTrace(err, request.tracePath, reason);
            return nullptr;
        }
    }
    auto run = std::make_unique<DiagnosedRun>(std::move(trace), host, request);
    // An untraced run skips the header, so the failure check below cannot refuse it.
    if (!run->watch_.tracing()) return run;
    run->writeHeader(request);
    // A place that takes nothing (a full disk, /dev/full) is refused while
    // the port is still untouched.
    if (const std::string failure = run->watch_.traceFailure(); !failure.empty()) {
        refuseTrace(err, request.tracePath, failure);
        return nullptr;
    }
    return run;
}

// host_ is handed watch_, so watch_ must already be built when host_ is; members are built in
// their declaration order, not in the order written here.
DiagnosedRun::DiagnosedRun(std::unique_ptr<TraceFile> trace, WorkerHost& host,
                           const RunRequest& request)
    : inner_(host),
      tracePath_(request.tracePath),
      watch_(std::move(trace)),
      host_(host, watch_) {}

void DiagnosedRun::writeHeader(const RunRequest& request) {
    watch_.note("otdr-upgrade-cli " OTDR_VERSION " trace, " OTDR_PLATFORM);
    watch_.note("command line: " + request.commandLine);
    const std::string port = inner_.selectedPortName();
    watch_.note("port: " + port + " -> " + devicePathForPortName(port).value_or("(no device)"));
    if (request.kind == UpgradeKind::Firmware) {
        noteFirmwareFile(request.firmware);
    } else {
        noteLanguagePair();
        // The pack version is known only from the instrument's reply, so the image note waits for
        // it. The lambda holds this, which outlives the callback because watch_ is a member of the
        // same object.
        watch_.onAnswer = [this](std::span<const std::uint8_t> answer) {
            noteLanguageAnswer(answer);
        };
    }
}

// The sum is of the bytes the run sends, read once before the trace was
// opened: a second read could see another file.
void DiagnosedRun::noteFirmwareFile(const FirmwareBytes& firmware) {
    const std::string path = inner_.firmwarePath();
    if (!firmware) {
        watch_.note("firmware file: " + path + ", cannot be read");
        return;
    }
    watch_.notef("firmware file: %s, %zu bytes, SHA-256 %s", path.c_str(), firmware->size(),
                 Sha256::hex(*firmware).c_str());
}

void DiagnosedRun::noteLanguagePair() {
    const int position = inner_.selectedLanguagePosition();
    const CatalogueEntry* entry = catalogueEntry(position);
    watch_.notef("language pair: English & %s (%s, list position %d)",
                 entry ? entry->secondLanguage : "?", entry ? entry->shortName : "?", position);
}

// Once the instrument has named its pack version, the image it will get is
// known; its sum lets support compare it with a pack written by `pack`.
void DiagnosedRun::noteLanguageAnswer(std::span<const std::uint8_t> answer) {
    // Only a reply of the expected length whose first word, read big-endian, equals the image size
    // is taken as the pack answer. Any other reply leaves the trace without a version note.
    if (answer.size() != kLanguageReplyBytes || bigEndian32(answer.data()) != pack::kImageBytes) {
        return;
    }
    const auto version =
        static_cast<std::int32_t>(bigEndian32(answer.data() + kLanguageReplyVersionOffset));
    watch_.notef("pack version %d", version);
    // The version is noted before this check, so a value no pack can be built for still shows in
    // the trace.
    if (!isPackVersion(version)) return;
    LanguagePackImage image;
    const Assembly assembly = assembleLanguagePack(inner_.selectedLanguagePosition(),
                                                   static_cast<std::uint32_t>(version), image);
    if (assembly.refusal) {
        watch_.note("image: refused for this pack version: " + *assembly.refusal);
        return;
    }
    watch_.notef("image to send: %zu bytes, SHA-256 %s", image.bytes().size(),
                 Sha256::hex(image.bytes()).c_str());
}

int DiagnosedRun::finish(int exitCode, const std::vector<std::string>& hints, RunNotes& notes) {
    // The stream is ended before its facts are read, so the protocol hint sees the whole run.
    watch_.endStream();
    const LineFacts& facts = watch_.facts;
    std::vector<std::string> all = hints;
    if (const auto hint = protocolHint(facts, inner_.selectedPortName())) all.push_back(*hint);
    // Each hint goes both to the caller's notes and to the trace. The outcome that follows is the
    // caption and text when a caption was set, and the last status otherwise.
    for (const std::string& hint : all) {
        notes.hint(hint);
        watch_.note("hint: " + hint);
    }
    if (facts.caption.empty()) {
        watch_.note("outcome: " + facts.lastStatus);
    } else {
        watch_.note("outcome: " + facts.caption + ": " + facts.text);
    }
    watch_.notef("exit code %d", exitCode);
    // The instrument matters more than the record: a trace that misses
    // lines is told, but the exit code stays the run's.
    if (const std::string failure = watch_.closeTrace(); !failure.empty()) {
        notes.line("Warning: trace " + tracePath_ + " incomplete: " + failure);
    }
    return exitCode;
}

// An empty argument, or one holding a space, tab or double quote, is wrapped in quotes, so argv
// {otdr, firmware, my file.bin} becomes: otdr firmware "my file.bin".
std::string commandLineOf(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i > 0) line += ' ';
        if (arg.empty() || arg.find_first_of(" \t\"") != std::string::npos) {
            line += '"' + arg + '"';
        } else {
            line += arg;
        }
    }
    return line;
}

}  // namespace otdr
