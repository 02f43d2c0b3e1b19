#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "WorkerHost.h"

namespace otdr {

// The window's part for a worker run from the command line. Messages go to
// standard error as "<caption>: <text>", status texts to standard output,
// and on a terminal or console a progress bar is drawn on standard error
// (then `err` must be standard error: the bar is cleared through it).
class TerminalHost : public WorkerHost {
  public:
    struct Choices {
        std::string portName;
        std::string firmwarePath;
        int languagePosition = -1;
    };

    TerminalHost(Choices choices, std::FILE* out, std::FILE* err, bool drawBar);

    int selectedPortPosition() override { return -1; }
    std::string selectedPortName() override { return choices_.portName; }
    int selectedLanguagePosition() override { return choices_.languagePosition; }
    std::string firmwarePath() override { return choices_.firmwarePath; }

    void setProgressRange32(ProgressBarId bar, std::uint32_t upper) override;
    void setProgressRange100(ProgressBarId bar) override;
    void setProgressPosition(ProgressBarId bar, std::uint32_t position) override;
    void setStatusText(StatusLineId line, const std::string& text) override;
    void showMessage(const std::string& text, const std::string& caption) override;

    // True once the instrument has reported 100 and nothing went wrong.
    bool succeeded() const { return flashDone_ && !failed_; }

  private:
    enum class Phase { Idle, Stream, Flash };

    void drawBar();
    void clearBar();

    Choices choices_;
    std::FILE* out_;
    std::FILE* err_;
    bool drawBar_;
    int columns_;
    bool barShown_ = false;
    Phase phase_ = Phase::Idle;
    std::uint32_t upper_ = 0;
    std::uint32_t position_ = 0;
    std::chrono::steady_clock::time_point streamStart_;
    bool flashDone_ = false;
    bool failed_ = false;
};

}  // namespace otdr
