/*
 * Checks one trace path before it is opened and words the error lines for trace problems. The
 * checks run in order: "-", the firmware file, the port itself, a Windows device name; the first
 * match gives the line to show.
 */
#include "TraceTarget.h"

#include "ReplaceFile.h"
#include "SameFile.h"

namespace otdr {

std::optional<std::string> refuseTraceTarget(const std::string& tracePath,
                                             const std::string& portName,
                                             const std::string& firmwarePath) {
    if (tracePath == "-") {
        return "Error: --trace - is not taken: the trace goes to a file; name one, such as "
               "--trace trace.txt.";
    }
    // Skipped without a firmware path; a trace that does not exist yet cannot be the same file, so
    // it passes.
    if (!firmwarePath.empty() && sameExistingFile(tracePath, firmwarePath)) {
        return "Error: The trace " + tracePath + " is the firmware file " + firmwarePath +
               "; writing it would destroy the firmware. Name another file for --trace.";
    }
    if (pathOpensPort(tracePath, portName)) {
        return "Error: The trace " + tracePath + " is the port " + portName +
               "; the instrument would receive the trace. Name a file for --trace.";
    }
    // Such a name opens the device in any folder, another instrument's
    // port among them.
    if (namesADevice(tracePath)) {
        return "Error: The trace " + tracePath +
               " names a device (CON, NUL, COM1 and the like, in any folder and with any "
               "extension); the device would receive the trace. Name a file for --trace.";
    }
    return std::nullopt;
}

std::string cannotWriteTrace(const std::string& path, const std::string& reason) {
    // The one wording for both a trace file and a trace folder that cannot be had.
    return "Error: Cannot write trace " + path + ": " + reason;
}

}  // namespace otdr
