#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace otdr {

// The machine-readable output of one command: JSON Lines on standard
// output, one object per line, each written whole and at once, whichever
// port's thread it comes from. At most one exists at a time.
//
// Every port that begins ends with exactly one result; an interrupt writes
// the result of each port it stops, then the summary, from its handler.
class JsonLines {
  public:
    JsonLines();
    ~JsonLines();
    JsonLines(const JsonLines&) = delete;
    JsonLines& operator=(const JsonLines&) = delete;

    // The run of `row` (its row in the table of runs) begins on `port`;
    // again while it runs changes nothing.
    void begin(std::size_t row, const std::string& port);
    // One object, already closed, as a line of its own.
    void write(const std::string& object);

    struct Result {
        bool ok = false;
        // The failure as the instrument or the tool told it; empty on success.
        std::string message;
        std::vector<std::string> hints;
        int exitCode = 1;
    };
    // The one result of the run of `row`, as typed on `port`; later ones
    // are dropped.
    void result(std::size_t row, const std::string& port, const Result& result);
    // Every port not yet reported fails with `message` before any port
    // opened; then the summary.
    void failEveryPort(const std::vector<std::string>& ports, const std::string& message,
                       const std::vector<std::string>& hints);
    // How many ports succeeded and failed, and the time since construction;
    // last.
    void summary();
};

}  // namespace otdr
