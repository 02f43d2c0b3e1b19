/*
 * Sends a built pack to standard output for "-", refusing when that is a terminal, or through
 * replaceFile to the named path. Each failure becomes one line with the system's reason. The
 * waiting callback prints to standard error and flushes it, so the notice appears before a FIFO
 * open blocks.
 */
#include "PackOutput.h"

#include <cstdio>

#include "ReplaceFile.h"

namespace otdr {

std::optional<std::string> writePackOutput(const std::string& output,
                                           std::span<const std::uint8_t> bytes) {
    std::string reason;
    if (output == "-") {
        if (standardOutputIsTerminal()) {
            return "Standard output is a terminal; the pack is binary. Redirect it to a file or "
                   "name one with --output.";
        }
        if (writeStandardOutput(bytes, reason)) return std::nullopt;
        return "Cannot write to standard output: " + reason;
    }
    const auto tellWaiting = [&output] {
        std::fprintf(stderr, "Waiting for a reader of %s ...\n", output.c_str());
        std::fflush(stderr);
    };
    if (replaceFile(output, bytes, reason, tellWaiting)) return std::nullopt;
    return "Cannot write " + output + ": " + reason;
}

}  // namespace otdr
