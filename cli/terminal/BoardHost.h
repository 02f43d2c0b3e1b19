#pragma once

#include <cstddef>

#include "RunBoard.h"
#include "TerminalHost.h"

namespace otdr {

// The window's part for one of several parallel runs: the run's choices,
// and its bars, lines and messages handed to its own row of the board.
class BoardHost : public WorkerHost {
  public:
    BoardHost(RunBoard& board, std::size_t row, TerminalHost::Choices choices)
        : board_(board), row_(row), choices_(std::move(choices)) {}

    int selectedPortPosition() override { return -1; }
    std::string selectedPortName() override { return choices_.portName; }
    int selectedLanguagePosition() override { return choices_.languagePosition; }
    std::string firmwarePath() override { return choices_.firmwarePath; }

    void setProgressRange32(ProgressBarId, std::uint32_t upper) override {
        board_.streamStarted(row_, upper);
    }
    void setProgressRange100(ProgressBarId) override { board_.flashStarted(row_); }
    void setProgressPosition(ProgressBarId, std::uint32_t position) override {
        board_.setPosition(row_, position);
    }
    void setStatusText(StatusLineId, const std::string& text) override {
        if (!text.empty()) board_.statusLine(row_, text);
    }
    void showMessage(const std::string& text, const std::string& caption) override {
        board_.messageLine(row_, caption + ": " + text);
    }

  private:
    RunBoard& board_;
    std::size_t row_;
    TerminalHost::Choices choices_;
};

}  // namespace otdr
