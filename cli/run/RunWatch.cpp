/*
 * Turns the phase announcements of one run into phase changes, facts and trace lines: portOpened
 * moves Opening to Handshake, startStream moves to Stream and starts a clock and a byte count, and
 * startFlash closes any open stream record before moving to Flash. Every trace line goes through
 * notef or note, which drop it when no trace was asked for.
 */
#include "RunWatch.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace otdr {

void RunWatch::notef(const char* pattern, ...) {
    if (!trace_) return;
    std::va_list args;
    va_start(args, pattern);
    std::va_list again;
    va_copy(again, args);
    // The text is formatted twice: a first vsnprintf with no buffer only measures it, and the
    // copied list feeds the second pass, because the first pass uses up args.
    const int length = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
    std::vsnprintf(text.data(), text.size(), pattern, again);
    va_end(again);
    trace_->line(std::string_view(text.data(), text.size() - 1));
}

void RunWatch::portOpened() {
    facts.portOpened = true;
    phase_ = RunPhase::Handshake;
}

void RunWatch::startStream(std::uint32_t total) {
    phase_ = RunPhase::Stream;
    facts.streamStarted = true;
    facts.streamTotal = total;
    streamOpen_ = true;
    streamStart_ = std::chrono::steady_clock::now();
    notef("stream start: %u bytes to send, one write per byte, a line per %u bytes", total,
          kStreamSummaryBytes);
}

double RunWatch::streamMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                     streamStart_)
        .count();
}

void RunWatch::noteStreamSoFar() {
    const double ms = streamMs();
    notef("stream: %u of %u bytes written in %.3f ms, %.0f bytes/s", facts.streamSent,
          facts.streamTotal, ms, ms > 0 ? facts.streamSent * 1000.0 / ms : 0.0);
}

void RunWatch::endStream() {
    // Only the first call after startStream writes the end line; later calls from a failed write,
    // a message, startFlash or a closing port do nothing.
    if (!streamOpen_) return;
    streamOpen_ = false;
    const double ms = streamMs();
    notef(
        "stream end: %u of %u bytes written in %.3f ms, %.0f bytes/s, SHA-256 of the bytes written "
        "%s",
        facts.streamSent, facts.streamTotal, ms, ms > 0 ? facts.streamSent * 1000.0 / ms : 0.0,
        trace_ ? sum_.finishHex().c_str() : "");
}

void RunWatch::startFlash() {
    endStream();
    phase_ = RunPhase::Flash;
    facts.flashStarted = true;
    note("flash: waiting for progress bytes");
}

}  // namespace otdr
