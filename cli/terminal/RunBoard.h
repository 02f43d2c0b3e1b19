#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace otdr {

// What parallel runs show, and the one writer that shows it. The runs'
// threads only hand over changes to their own row and the lines they want
// printed; the thread that calls drawUntilAllEnded() does all the writing.
//
// On a terminal each port has a row on standard error, redrawn in place,
// with the port's standard lines printed above the rows. Elsewhere there
// are no rows, and each line is written whole, prefixed with its port.
class RunBoard {
  public:
    RunBoard(std::vector<std::string> ports, std::FILE* out, std::FILE* err, bool terminal,
             int columns);

    // From the run of row `row` only.
    void started(std::size_t row);
    void streamStarted(std::size_t row, std::uint32_t size);
    void flashStarted(std::size_t row);
    void setPosition(std::size_t row, std::uint32_t position);
    void statusLine(std::size_t row, const std::string& text);
    // The run's first message is its failure.
    void messageLine(std::size_t row, const std::string& text);
    // A line that does not change the run's result.
    void noteLine(std::size_t row, const std::string& text);
    // Advice after the run's failure, without its "Hint: "; it follows the
    // failure in the summary too.
    void hintLine(std::size_t row, const std::string& text);
    void ended(std::size_t row);
    // Whether the instrument of row `row` has reported 100 and nothing went
    // wrong so far.
    bool succeeded(std::size_t row) const;

    // The writer's loop; returns once every run has ended and all is shown.
    void drawUntilAllEnded();
    // Port, result, the failure's message and the time taken, on standard output.
    void printSummary();
    bool allSucceeded() const;

  private:
    using Clock = std::chrono::steady_clock;
    enum class Phase { Starting, Sending, Flashing, Succeeded, Failed };

    struct Row {
        Phase phase = Phase::Starting;
        std::uint32_t upper = 0;
        std::uint32_t position = 0;
        Clock::time_point start{};
        Clock::time_point streamStart{};
        Clock::time_point end{};
        bool flashDone = false;
        std::string status;
        std::string failure;
        std::vector<std::string> hints;

        bool doneWithoutFailure() const { return flashDone && failure.empty(); }
    };

    struct Line {
        std::FILE* stream;
        std::string text;
    };

    void addLine(std::size_t row, std::FILE* stream, const std::string& text);
    std::string rowText(const std::string& port, const Row& row, Clock::time_point now) const;
    void show(const std::vector<Line>& lines, const std::vector<Row>& rows, bool final);

    const std::vector<std::string> ports_;
    std::FILE* out_;
    std::FILE* err_;
    const bool terminal_;
    const int columns_;
    std::size_t portWidth_ = 4;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Row> rows_;
    std::vector<Line> pending_;
    std::size_t endedRuns_ = 0;

    // The writer's own: how many rows stand on the terminal now.
    std::size_t rowsShown_ = 0;
};

}  // namespace otdr
