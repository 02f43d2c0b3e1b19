#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace otdr {

// A plain-text trace of one run: one event per line, each led by the time
// since the run began in milliseconds. Every line goes to the file in one
// unbuffered write as it happens, so an interrupt loses nothing.
class TraceFile {
  public:
    // Replaces whatever the path held; null when it cannot be written.
    static std::unique_ptr<TraceFile> create(const std::string& path);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    void line(std::string_view text);

    double elapsedMs() const;

  private:
    TraceFile(std::FILE* file, int slot);

    std::FILE* file_;
    int slot_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace otdr
