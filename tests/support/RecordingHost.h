#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WorkerHost.h"

namespace otdr::testing {

// Keeps every call a worker makes, in order, as one readable line each.
// Drivers under test may append their own lines to the same log so that the
// order of port actions and window calls can be checked together.
class RecordingHost : public WorkerHost {
  public:
    int portPosition = 0;
    int languagePosition = 0;
    std::string path;
    std::vector<std::string> log;

    int selectedPortPosition() override { return portPosition; }
    int selectedLanguagePosition() override { return languagePosition; }
    std::string firmwarePath() override { return path; }

    void setProgressRange32(ProgressBarId bar, std::uint32_t upper) override {
        log.push_back("bar " + id(bar) + " range 0.." + std::to_string(upper));
    }
    void setProgressRange100(ProgressBarId bar) override {
        log.push_back("bar " + id(bar) + " range 0..100");
    }
    void setProgressPosition(ProgressBarId bar, std::uint32_t position) override {
        log.push_back("bar " + id(bar) + " pos " + std::to_string(position));
    }
    void setStatusText(StatusLineId line, const std::string& text) override {
        log.push_back("status " + std::to_string(static_cast<int>(line)) + " '" + text + "'");
    }
    void showMessage(const std::string& text, const std::string& caption) override {
        log.push_back("message " + caption + ": " + text);
    }

    // The log lines that start with a prefix, in order.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : log) {
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        }
        return out;
    }

    // The last `count` log lines, or all of them when there are fewer.
    std::vector<std::string> lastLines(std::size_t count) const {
        const std::size_t from = log.size() > count ? log.size() - count : 0;
        return {log.begin() + static_cast<long>(from), log.end()};
    }

  private:
    static std::string id(ProgressBarId bar) { return std::to_string(static_cast<int>(bar)); }
};

}  // namespace otdr::testing
