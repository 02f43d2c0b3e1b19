#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "LineFacts.h"
#include "Sha256.h"
#include "TraceFile.h"

// MinGW's plain printf archetype is Microsoft's, which knows no %zu; clang
// knows only the plain one.
#ifdef __MINGW32__
#define OTDR_PRINTF_LIKE(pattern, first) [[gnu::format(gnu_printf, pattern, first)]]
#else
#define OTDR_PRINTF_LIKE(pattern, first) [[gnu::format(printf, pattern, first)]]
#endif

namespace otdr {

enum class RunPhase { Opening, Handshake, Stream, Flash };

// The shared state of one run's decorators: the facts, the phase the host
// has announced, and the trace when one was asked for. One per run.
class RunWatch {
  public:
    explicit RunWatch(std::unique_ptr<TraceFile> trace) : trace_(std::move(trace)) {}

    bool tracing() const { return trace_ != nullptr; }
    void note(const std::string& text) {
        if (trace_) trace_->line(text);
    }
    // Why the trace misses lines so far; empty while it is whole.
    std::string traceFailure() const { return trace_ ? trace_->failure() : std::string(); }
    // Ends the trace; why it is incomplete, empty when it is whole.
    std::string closeTrace() { return trace_ ? trace_->close() : std::string(); }
    // printf-style; the text may be of any length.
    OTDR_PRINTF_LIKE(2, 3) void notef(const char* pattern, ...);

    RunPhase phase() const { return phase_; }
    void portOpened();
    void startStream(std::uint32_t total);
    void streamByte(std::uint8_t byte) {
        ++facts.streamSent;
        if (!trace_) return;
        sum_.add(byte);
        if (facts.streamSent % kStreamSummaryBytes == 0) noteStreamSoFar();
    }
    // Ends the stream's record if one is open.
    void endStream();
    void startFlash();

    // Called with the handshake answer once it has been read.
    std::function<void(std::span<const std::uint8_t>)> onAnswer;

    LineFacts facts;

    static constexpr std::uint32_t kStreamSummaryBytes = 4096;

  private:
    void noteStreamSoFar();
    double streamMs() const;

    std::unique_ptr<TraceFile> trace_;
    RunPhase phase_ = RunPhase::Opening;
    bool streamOpen_ = false;
    std::chrono::steady_clock::time_point streamStart_;
    Sha256 sum_;
};

}  // namespace otdr
