#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FirmwareWorker.h"
#include "RunNotes.h"
#include "RunTable.h"
#include "RunWatch.h"
#include "SerialDriver.h"
#include "TracingHost.h"
#include "TracingSerialDriver.h"
#include "WorkerHost.h"

namespace otdr {

enum class UpgradeKind { Firmware, Language };

struct RunRequest {
    UpgradeKind kind = UpgradeKind::Firmware;
    std::string commandLine;
    // Empty for no trace.
    std::string tracePath;
    // The firmware as read before anything was opened for writing: the
    // bytes the run sends. Null when they could not be read.
    FirmwareBytes firmware;
};

// One upgrade run seen from the outside: the worker runs against host() and
// driverThrough(), which pass everything on and note what happened, so that
// a failure can be followed by a hint and, when asked for, everything goes
// to a trace file.
class DiagnosedRun {
  public:
    // Null, after telling `err`, when the trace cannot be opened or its
    // first lines cannot be written; nothing has touched the port then. The
    // trace is entered in the run's `row`, which outlives the run.
    static std::unique_ptr<DiagnosedRun> start(const RunRequest& request, WorkerHost& host,
                                               std::FILE* err, RunTableRow& row);

    // The host the run's worker is to use.
    WorkerHost& host() { return host_; }

    // The platform's driver as the worker is to use it, seen by the run.
    // One driver per run.
    SerialDriver& driverThrough(SerialDriver& platform) { return host_.driverThrough(platform); }

    // After the worker: `hints` and the protocol's hint, if there is one,
    // to `notes` and in the trace, then the outcome in the trace; a trace
    // that misses lines is told to `notes` last. Returns exitCode.
    int finish(int exitCode, const std::vector<std::string>& hints, RunNotes& notes);

    DiagnosedRun(std::unique_ptr<TraceFile> trace, WorkerHost& host, const RunRequest& request);

  private:
    void writeHeader(const RunRequest& request);
    void noteFirmwareFile(const FirmwareBytes& firmware);
    void noteLanguagePair();
    void noteLanguageAnswer(std::span<const std::uint8_t> answer);

    WorkerHost& inner_;
    std::string tracePath_;
    RunWatch watch_;
    TracingHost host_;
};

// The arguments as one line, quoted where a blank would split them.
std::string commandLineOf(int argc, char** argv);

}  // namespace otdr
