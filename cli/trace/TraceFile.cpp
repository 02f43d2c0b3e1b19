/*
 * Writes a run's trace as time-stamped lines, each through an unbuffered stream, and hands every
 * write through the run's table row so an interrupt can finish the trace. create opens the file,
 * turns buffering off and registers the descriptor and start time with the row; line stamps and
 * writes text until the first failure; close adds an incomplete notice when needed, tells the row
 * and closes.
 */
#include "TraceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "TraceFileOpen.h"

namespace otdr {

std::unique_ptr<TraceFile> TraceFile::create(const std::string& path, std::string& reason,
                                             RunTableRow& row) {
    std::FILE* file = openReplacing(path, reason);
    if (!file) return nullptr;
    // Without a buffer each fwrite goes straight to the descriptor, so nothing waits in memory
    // when the process is interrupted.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const auto start = std::chrono::steady_clock::now();
    row.traceOpened(::fileno(file), start);
    std::unique_ptr<TraceFile> trace(new TraceFile(file, row));
    // The row and the trace share one start time, so both measure from the same moment.
    trace->start_ = start;
    return trace;
}

TraceFile::TraceFile(std::FILE* file, RunTableRow& row) : file_(file), row_(row) {}

TraceFile::~TraceFile() { close(); }

double TraceFile::elapsedMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
        .count();
}

namespace {

std::string stampedLine(double ms, std::string_view text) {
    char stamp[32];
    // Example: 12.5 ms becomes "    12.500 ", ten characters and a space; longer times widen the
    // stamp.
    const int length = std::snprintf(stamp, sizeof stamp, "%10.3f ", ms);
    std::string whole(stamp, static_cast<std::size_t>(length));
    whole.append(text);
    whole.push_back('\n');
    return whole;
}

}  // namespace

// After an interrupt the handler's line stays the last.
bool TraceFile::write(const std::string& whole) {
    // When the row refuses the write, it is reported as done, so no failure is recorded.
    if (!row_.traceWriteBegins()) return true;
    // Cleared first, so a short write that sets no errno gets the generic reason instead of a
    // stale one.
    errno = 0;
    const std::size_t written = std::fwrite(whole.data(), 1, whole.size(), file_);
    row_.traceWriteEnds();
    if (written == whole.size()) return true;
    failure_ = errno != 0 ? std::strerror(errno) : "the write was cut short";
    // Remembers a partial line, so the closing notice starts on a line of its own.
    lineCut_ = written > 0;
    return false;
}

// After a failure nothing more is written until the end: a full disk that
// frees a little would otherwise leave a trace with holes that look whole.
void TraceFile::line(std::string_view text) {
    if (!file_ || !failure_.empty()) return;
    write(stampedLine(elapsedMs(), text));
}

std::string TraceFile::close() {
    if (!file_) return failure_;
    if (!failure_.empty()) {
        // The stream's error state is cleared so the closing notice can still be tried.
        std::clearerr(file_);
        const std::string first = failure_;
        std::string closing = lineCut_ ? "\n" : "";
        closing += stampedLine(elapsedMs(), "trace incomplete: a write failed (" + first +
                                                "); the lines after it are missing");
        write(closing);
        // The notice's own write may overwrite the reason; the first failure is the one kept.
        failure_ = first;
    }
    row_.traceClosing();
    errno = 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    // A failed close is reported only when no write failed before it.
    if (!closed && failure_.empty()) failure_ = std::strerror(errno);
    return failure_;
}

}  // namespace otdr
