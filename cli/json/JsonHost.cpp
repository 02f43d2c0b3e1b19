#include "JsonHost.h"

#include "BarText.h"
#include "JsonText.h"

namespace otdr {
namespace {

// Sending progress per port at most this often; a reader needs no more,
// and the line must not wait on the writing.
constexpr auto kSendingInterval = std::chrono::milliseconds(100);

}  // namespace

JsonHost::JsonHost(WorkerHost& inner, JsonLines& lines, std::size_t row, std::string port)
    : inner_(inner), lines_(lines), row_(row), port_(std::move(port)) {
    lines_.begin(row_, port_);
}

void JsonHost::setProgressRange32(ProgressBarId bar, std::uint32_t upper) {
    inner_.setProgressRange32(bar, upper);
    phase_ = Phase::Sending;
    upper_ = upper;
    position_ = 0;
    lastWritten_ = {};
}

// The flash begins only once every byte has gone out; the worker's last
// position is a step short of it.
void JsonHost::setProgressRange100(ProgressBarId bar) {
    if (phase_ == Phase::Sending) {
        position_ = upper_;
        writeSending();
    }
    inner_.setProgressRange100(bar);
    phase_ = Phase::Flashing;
    flashReports_ = false;
}

void JsonHost::setProgressPosition(ProgressBarId bar, std::uint32_t position) {
    inner_.setProgressPosition(bar, position);
    // A lower position while sending is a reset; so is one before the
    // flash's status line, which comes before the instrument's reports.
    if (phase_ == Phase::Sending && position >= position_) {
        position_ = position;
        unwritten_ = true;
        const Clock::time_point now = Clock::now();
        if (position == upper_ || now - lastWritten_ >= kSendingInterval) {
            lastWritten_ = now;
            writeSending();
        }
    } else if (phase_ == Phase::Flashing && flashReports_) {
        if (position == 100) flashDone_ = true;
        JsonObject object = event("progress");
        lines_.write(object.text("phase", "flashing").number("percent", position).line());
    }
}

void JsonHost::setStatusText(StatusLineId, const std::string& text) {
    if (text.empty()) return;
    flushSending();
    if (phase_ == Phase::Flashing) flashReports_ = true;
    JsonObject object = event("status");
    lines_.write(object.text("text", text).line());
}

void JsonHost::showMessage(const std::string& text, const std::string& caption) {
    flushSending();
    if (message_.empty()) message_ = caption + ": " + text;
    inner_.showMessage(text, caption);
}

void JsonHost::finish(const std::vector<std::string>& hints, int exitCode) {
    flushSending();
    lines_.result(row_, port_, {exitCode == 0, message_, hints, exitCode});
}

void JsonHost::writeSending() {
    unwritten_ = false;
    JsonObject object = event("progress");
    object.text("phase", "sending");
    object.number("percent", percentOf(position_, upper_)).number("bytes", position_);
    lines_.write(object.number("total", upper_).line());
}

void JsonHost::flushSending() {
    if (unwritten_) writeSending();
}

JsonObject JsonHost::event(const char* name) const {
    JsonObject object;
    object.text("event", name).text("port", port_);
    return object;
}

}  // namespace otdr
