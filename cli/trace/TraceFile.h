#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "RunTable.h"

namespace otdr {

// A plain-text trace of one run: one event per line, each led by the time
// since the run began in milliseconds. Every line goes to the file in one
// unbuffered write as it happens, so an interrupt loses nothing. A write
// that fails never stops the run; the first failure is kept to be told.
class TraceFile {
  public:
    // Replaces whatever the path held; null with the reason when it cannot
    // be written. The run's row is told of the trace, so that an interrupt
    // can end it.
    static std::unique_ptr<TraceFile> create(const std::string& path, std::string& reason,
                                             RunTableRow& row);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    void line(std::string_view text);

    // Why the trace misses lines: the system's reason for the first write
    // that failed; empty while every line is whole.
    const std::string& failure() const { return failure_; }

    // Ends the trace with a line that says it is incomplete, if the file
    // still takes it, and closes it. Returns failure(), or the close's own
    // reason when only the close failed.
    std::string close();

    double elapsedMs() const;

  private:
    TraceFile(std::FILE* file, RunTableRow& row);
    bool write(const std::string& whole);

    std::FILE* file_;
    RunTableRow& row_;
    std::chrono::steady_clock::time_point start_;
    std::string failure_;
    // A failed write left part of a line behind.
    bool lineCut_ = false;
};

}  // namespace otdr
