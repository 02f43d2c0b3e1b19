#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "JsonLines.h"
#include "JsonText.h"
#include "WorkerHost.h"

namespace otdr {

// Wraps the host of one port's run: status lines and progress become JSON
// objects instead of text on standard output; everything else, messages
// included, goes on to the wrapped host, whose human messages stay on
// standard error. The run begins in `lines` at construction.
class JsonHost : public WorkerHost {
  public:
    JsonHost(WorkerHost& inner, JsonLines& lines, std::size_t row, std::string port);

    int selectedPortPosition() override { return inner_.selectedPortPosition(); }
    std::string selectedPortName() override { return inner_.selectedPortName(); }
    int selectedLanguagePosition() override { return inner_.selectedLanguagePosition(); }
    std::string firmwarePath() override { return inner_.firmwarePath(); }

    void setProgressRange32(ProgressBarId bar, std::uint32_t upper) override;
    void setProgressRange100(ProgressBarId bar) override;
    void setProgressPosition(ProgressBarId bar, std::uint32_t position) override;
    void setStatusText(StatusLineId line, const std::string& text) override;
    void showMessage(const std::string& text, const std::string& caption) override;

    // True once the instrument has reported 100 and nothing went wrong.
    bool succeeded() const { return flashDone_ && message_.empty(); }
    // The run's first message, as "<caption>: <text>"; empty while none.
    const std::string& message() const { return message_; }
    // The run's failure when the worker never ran to tell it.
    void noteFailure(const std::string& message) {
        if (message_.empty()) message_ = message;
    }
    // Writes the run's one result.
    void finish(const std::vector<std::string>& hints, int exitCode);

  private:
    using Clock = std::chrono::steady_clock;
    enum class Phase { Idle, Sending, Flashing };

    void writeSending();
    // The last position sent, if it has not been written yet.
    void flushSending();
    // An object of this port's run, its first members written.
    JsonObject event(const char* name) const;

    WorkerHost& inner_;
    JsonLines& lines_;
    std::size_t row_;
    std::string port_;
    Phase phase_ = Phase::Idle;
    std::uint32_t upper_ = 0;
    std::uint32_t position_ = 0;
    bool unwritten_ = false;
    Clock::time_point lastWritten_{};
    // The instrument's reports have begun.
    bool flashReports_ = false;
    bool flashDone_ = false;
    std::string message_;
};

}  // namespace otdr
