/*
 * Collects what parallel runs report, one row per port, and draws it from a single thread. Runs
 * call the setters from their own threads under the mutex. The lines they print are queued in
 * pending_ with a port prefix, and the drawing thread is woken. drawUntilAllEnded takes the queued
 * lines and a copy of the rows under the lock and prints them outside it: on a terminal it erases
 * the previous board, prints the lines and redraws one status row per port; elsewhere it only
 * prints the lines. It returns once ended has been called as many times as there are rows.
 */
#include "RunBoard.h"

#include <algorithm>

#include "BarText.h"
#include "Console.h"

namespace otdr {
namespace {

constexpr int kBarWidth = 16;
// The rows are redrawn this often for the rate and the bar, whatever the
// runs report in between.
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
constexpr std::size_t kWidestPortColumn = 24;

std::string formatted(const char* format, auto... values) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace

RunBoard::RunBoard(std::vector<std::string> ports, std::FILE* out, std::FILE* err, bool terminal,
                   int columns)
    : ports_(std::move(ports)),
      out_(out),
      err_(err),
      terminal_(terminal),
      columns_(columns),
      rows_(ports_.size()) {
    // The port column is widened to each name's length, capped at 24, so the status rows line up.
    for (const std::string& port : ports_) {
        portWidth_ = std::max(portWidth_, std::min(port.size(), kWidestPortColumn));
    }
}

void RunBoard::started(std::size_t row) {
    const std::lock_guard lock(mutex_);
    rows_[row].start = Clock::now();
}

void RunBoard::streamStarted(std::size_t row, std::uint32_t size) {
    const std::lock_guard lock(mutex_);
    Row& r = rows_[row];
    r.phase = Phase::Sending;
    r.upper = size;
    r.position = 0;
    r.streamStart = Clock::now();
}

void RunBoard::flashStarted(std::size_t row) {
    const std::lock_guard lock(mutex_);
    Row& r = rows_[row];
    r.phase = Phase::Flashing;
    r.upper = 100;
    r.position = 0;
}

void RunBoard::setPosition(std::size_t row, std::uint32_t position) {
    const std::lock_guard lock(mutex_);
    Row& r = rows_[row];
    // Positions before the stream are the reset at the start of a run.
    if (r.phase != Phase::Sending && r.phase != Phase::Flashing) return;
    r.position = position;
    // Only a position of exactly 100 in the flash phase marks the flash done.
    if (r.phase == Phase::Flashing && position == 100) r.flashDone = true;
}

void RunBoard::statusLine(std::size_t row, const std::string& text) {
    {
        const std::lock_guard lock(mutex_);
        rows_[row].status = text;
    }
    addLine(row, out_, text);
}

void RunBoard::messageLine(std::size_t row, const std::string& text) {
    {
        const std::lock_guard lock(mutex_);
        // Only the first message is kept as the row's failure, so a later message does not hide
        // what went wrong first.
        if (rows_[row].failure.empty()) rows_[row].failure = text;
    }
    addLine(row, err_, text);
}

void RunBoard::noteLine(std::size_t row, const std::string& text) { addLine(row, err_, text); }

void RunBoard::hintLine(std::size_t row, const std::string& text) {
    {
        const std::lock_guard lock(mutex_);
        rows_[row].hints.push_back(text);
    }
    addLine(row, err_, "Hint: " + text);
}

void RunBoard::addLine(std::size_t row, std::FILE* stream, const std::string& text) {
    {
        const std::lock_guard lock(mutex_);
        // The prefix uses the full port name, not the cut column: port ttyUSB0 with text "ready"
        // queues "[ttyUSB0] ready" and a newline.
        pending_.push_back({stream, "[" + ports_[row] + "] " + text + "\n"});
    }
    // Wakes the drawing thread after the lock is released, so it can take the line without
    // waiting.
    changed_.notify_one();
}

void RunBoard::ended(std::size_t row) {
    {
        const std::lock_guard lock(mutex_);
        Row& r = rows_[row];
        r.end = Clock::now();
        // The outcome is settled once, when the run ends, from the row's own record.
        r.phase = r.doneWithoutFailure() ? Phase::Succeeded : Phase::Failed;
        ++endedRuns_;
    }
    changed_.notify_one();
}

bool RunBoard::succeeded(std::size_t row) const {
    const std::lock_guard lock(mutex_);
    return rows_[row].doneWithoutFailure();
}

void RunBoard::drawUntilAllEnded() {
    for (bool last = false; !last;) {
        std::vector<Line> lines;
        std::vector<Row> rows;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [this] {
                return !pending_.empty() || endedRuns_ == rows_.size();
            };
            if (terminal_) {
                changed_.wait_for(lock, kRedrawInterval, ready);
            } else {
                // Without a terminal no board is drawn, so the thread sleeps until a line is
                // queued or all runs have ended.
                changed_.wait(lock, ready);
            }
            lines.swap(pending_);
            // The loop runs once more after the last run ends, to print its last lines and the
            // final board.
            last = endedRuns_ == rows_.size();
            // The rows are copied under the lock so show can format them without holding it while
            // writing.
            if (terminal_) rows = rows_;
        }
        show(lines, rows, last);
    }
}

void RunBoard::show(const std::vector<Line>& lines, const std::vector<Row>& rows, bool final) {
    if (rowsShown_ > 0) {
        // The old board is erased only when lines must go above it. Otherwise the new board simply
        // overwrites it row for row, since each row is padded to the full width.
        moveUpOnStandardError(static_cast<int>(rowsShown_), !lines.empty());
        rowsShown_ = 0;
    }
    // Each line goes out in one piece, so lines of different runs never mix.
    for (const Line& line : lines) {
        std::fputs(line.text.c_str(), line.stream);
        std::fflush(line.stream);
    }
    if (!terminal_) return;
    const Clock::time_point now = Clock::now();
    std::string board;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        board += rowText(ports_[i], rows[i], now) + "\n";
    }
    std::fputs(board.c_str(), err_);
    std::fflush(err_);
    // The last drawing stays; what follows is printed below it.
    rowsShown_ = final ? 0 : rows.size();
}

std::string RunBoard::rowText(const std::string& port, const Row& row,
                              Clock::time_point now) const {
    // Names longer than portWidth_ are cut at their end here, unlike in the summary, which shows
    // them whole.
    std::string text = port.substr(0, portWidth_);
    text.resize(portWidth_ + 2, ' ');
    switch (row.phase) {
        case Phase::Starting:
            text += "Starting";
            break;
        case Phase::Sending: {
            const double seconds = std::chrono::duration<double>(now - row.streamStart).count();
            // The rate is bytes sent per second since the stream started: 8192 bytes after 2 s
            // gives 4096 bytes/s.
            const double rate = seconds > 0 ? row.position / seconds : 0.0;
            text += formatted("Sending  [%s] %3d%%  %u/%u bytes  %.0f bytes/s",
                              barText(row.position, row.upper, kBarWidth).c_str(),
                              percentOf(row.position, row.upper), row.position, row.upper, rate);
            break;
        }
        case Phase::Flashing:
            text += formatted("Flashing [%s] %3u%%", barText(row.position, 100, kBarWidth).c_str(),
                              row.position);
            break;
        case Phase::Succeeded:
            text += row.status;
            break;
        case Phase::Failed:
            text += row.failure;
            break;
    }
    // One character short of the width: a row that wrapped would throw the
    // redrawing off by a line. Blanks cover what the row showed before.
    text.resize(static_cast<std::size_t>(std::max(columns_ - 1, 1)), ' ');
    return text;
}

void RunBoard::printSummary() {
    const std::lock_guard lock(mutex_);
    std::string table = "\n";
    const auto cell = [](std::string text, std::size_t width) {
        // A text wider than its column is kept whole and pushes the rest of the line to the right.
        text.resize(std::max(width, text.size()), ' ');
        return text;
    };
    std::size_t portWidth = 4;
    for (const std::string& port : ports_) portWidth = std::max(portWidth, port.size());
    table += cell("Port", portWidth) + "  Result  Time       Message\n";
    std::size_t succeeded = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const bool ok = row.phase == Phase::Succeeded;
        succeeded += ok ? 1 : 0;
        const double seconds = std::chrono::duration<double>(row.end - row.start).count();
        const std::string lead = cell(ports_[i], portWidth) + "  " +
                                 cell(ok ? "ok" : "failed", 6) + "  " +
                                 cell(formatted("%.1f s", seconds), 9) + "  ";
        // Succeeded rows show no message, and the blanks left by the padding are then trimmed.
        table += lead + (ok ? "" : row.failure);
        while (!table.empty() && table.back() == ' ') table.pop_back();
        table += "\n";
        // Under the message, in its column.
        for (const std::string& hint : row.hints) {
            table += std::string(lead.size(), ' ') + "Hint: " + hint + "\n";
        }
    }
    table += formatted("%zu of %zu ports upgraded.\n", succeeded, rows_.size());
    std::fputs(table.c_str(), out_);
    std::fflush(out_);
}

bool RunBoard::allSucceeded() const {
    const std::lock_guard lock(mutex_);
    // True only if every row reached Succeeded; with no rows it is true.
    return std::all_of(rows_.begin(), rows_.end(),
                       [](const Row& row) { return row.phase == Phase::Succeeded; });
}

}  // namespace otdr
