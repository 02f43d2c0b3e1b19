#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ScriptedDriver.h"
#include "WorkerHost.h"

namespace otdr::fuzz {

struct ShownMessage {
    std::string text;
    std::string caption;
    bool portOpen = false;
    std::size_t writesBefore = 0;
};

// The window as the fuzzed workers see it. It notes, at the moment each
// message is shown, whether the port was still open and how many writes had
// been made, so the checks can tell what happened before and after.
class CheckingHost : public WorkerHost {
  public:
    explicit CheckingHost(const ScriptedDriver& driver) : driver_(driver) {}

    int portPosition = 0;
    int languagePosition = 0;
    std::string path;
    std::vector<ShownMessage> messages;
    std::string firmwareStatus;
    std::string languageStatus;

    int selectedPortPosition() override { return portPosition; }
    int selectedLanguagePosition() override { return languagePosition; }
    std::string firmwarePath() override { return path; }

    void setProgressRange32(ProgressBarId, std::uint32_t) override {}
    void setProgressRange100(ProgressBarId) override {}
    void setProgressPosition(ProgressBarId, std::uint32_t) override {}

    void setStatusText(StatusLineId line, const std::string& text) override {
        (line == StatusLineId::Firmware ? firmwareStatus : languageStatus) = text;
    }

    void showMessage(const std::string& text, const std::string& caption) override {
        messages.push_back({text, caption, driver_.portOpen(), driver_.writeSizes().size()});
    }

  private:
    const ScriptedDriver& driver_;
};

}  // namespace otdr::fuzz
