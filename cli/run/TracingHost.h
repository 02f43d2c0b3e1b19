#pragma once

#include <optional>

#include "RunWatch.h"
#include "TracingSerialDriver.h"
#include "WorkerHost.h"

namespace otdr {

// Wraps the host of one run: every call goes on to it unchanged; the phases
// it announces steer the run's watch, and what it shows goes to the trace.
class TracingHost final : public WorkerHost {
  public:
    TracingHost(WorkerHost& inner, RunWatch& watch) : inner_(inner), watch_(watch) {}

    // The run's driver as its worker is to use it: seen by the same watch.
    // One driver per run.
    SerialDriver& driverThrough(SerialDriver& platform) {
        driver_.emplace(platform, watch_);
        return *driver_;
    }

    int selectedPortPosition() override { return inner_.selectedPortPosition(); }
    int selectedLanguagePosition() override { return inner_.selectedLanguagePosition(); }
    std::string selectedPortName() override { return inner_.selectedPortName(); }
    std::string firmwarePath() override { return inner_.firmwarePath(); }

    void setProgressRange32(ProgressBarId bar, std::uint32_t upper) override {
        watch_.startStream(upper);
        inner_.setProgressRange32(bar, upper);
    }

    void setProgressRange100(ProgressBarId bar) override {
        watch_.startFlash();
        inner_.setProgressRange100(bar);
    }

    void setProgressPosition(ProgressBarId bar, std::uint32_t position) override {
        inner_.setProgressPosition(bar, position);
    }

    void setStatusText(StatusLineId line, const std::string& text) override {
        if (!text.empty()) {
            watch_.facts.lastStatus = text;
            watch_.note("status: " + text);
        }
        inner_.setStatusText(line, text);
    }

    void showMessage(const std::string& text, const std::string& caption) override {
        watch_.endStream();
        watch_.facts.caption = caption;
        watch_.facts.text = text;
        watch_.note("message: " + caption + ": " + text);
        inner_.showMessage(text, caption);
    }

  private:
    WorkerHost& inner_;
    RunWatch& watch_;
    std::optional<TracingSerialDriver> driver_;
};

}  // namespace otdr
