/*
 * Turns a worker's progress, status and message calls into command-line output: status texts
 * become whole lines on standard output, messages become "caption: text" lines on standard error,
 * and, when drawing is on, one bar line is redrawn in place on standard error. The range calls set
 * the phase, Sending with a byte count and rate or Flashing with a percentage. Every whole line
 * clears a standing bar first, so text never runs into it.
 */
#include "TerminalHost.h"

#include <algorithm>
#include <string>

#include "BarText.h"
#include "Console.h"

namespace otdr {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

TerminalHost::TerminalHost(Choices choices, std::FILE* out, std::FILE* err, bool drawBar)
    : choices_(std::move(choices)),
      out_(out),
      err_(err),
      drawBar_(drawBar),
      columns_(drawBar ? terminalColumns() : 80) {}

void TerminalHost::setProgressRange32(ProgressBarId, std::uint32_t upper) {
    phase_ = Phase::Stream;
    upper_ = upper;
    position_ = 0;
    // The rate shown while sending counts from here.
    streamStart_ = std::chrono::steady_clock::now();
}

void TerminalHost::setProgressRange100(ProgressBarId) {
    // The Sending bar leaves the terminal before flashing; the first flash position draws the new
    // bar.
    clearBar();
    phase_ = Phase::Flash;
    upper_ = 100;
    position_ = 0;
}

void TerminalHost::setProgressPosition(ProgressBarId, std::uint32_t position) {
    if (phase_ == Phase::Idle) return;  // the reset at the start of a run
    position_ = position;
    // Only exactly 100 in the flash phase counts; 100 during the stream phase does not make
    // succeeded() true.
    if (phase_ == Phase::Flash && position == 100) flashDone_ = true;
    drawBar();
}

void TerminalHost::setStatusText(StatusLineId, const std::string& text) {
    // An empty status prints nothing and leaves the bar where it stands.
    if (text.empty()) return;
    clearBar();
    writeWhole(out_, text + "\n");
}

void TerminalHost::showMessage(const std::string& text, const std::string& caption) {
    // Any message marks the run failed, even if flashing later reaches 100.
    failed_ = true;
    clearBar();
    writeWhole(err_, caption + ": " + text + "\n");
}

void TerminalHost::drawBar() {
    if (!drawBar_) return;
    const std::string bar = barText(position_, upper_, kBarWidth);
    std::string text;
    if (phase_ == Phase::Stream) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - streamStart_).count();
        // Example: 60000 bytes after 2 seconds gives 30000 bytes/s; at zero seconds the rate is 0
        // rather than a division by zero.
        const double rate = seconds > 0 ? position_ / seconds : 0.0;
        text = formatted("Sending [%s] %3d%%  %u/%u bytes  %.0f bytes/s", bar.c_str(),
                         percentOf(position_, upper_), position_, upper_, rate);
    } else {
        // The flash range is 100, so the position is printed as the percentage itself.
        text = formatted("Flashing [%s] %3u%%", bar.c_str(), position_);
    }
    // A bar that wrapped would leave its first line behind at each redraw.
    text.resize(std::min(text.size(), static_cast<std::size_t>(std::max(columns_ - 1, 1))));
    clearLineOnStandardError();
    // No newline follows, so the next draw overwrites this same line.
    writeWhole(err_, text);
    barShown_ = true;
}

void TerminalHost::clearBar() {
    // Nothing is cleared when no bar stands, so a line written by other output is left alone.
    if (!barShown_) return;
    clearLineOnStandardError();
    barShown_ = false;
}

}  // namespace otdr
