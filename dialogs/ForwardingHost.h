#pragma once

#include <functional>

#include "WorkerHost.h"

namespace otdr {

// A worker's side of a window that lives on another thread: every call is
// handed to forward(), which runs it against the window's own host and
// returns once it has run. A call that is not run leaves the readers'
// answers at "no selection" and an empty path.
class ForwardingHost : public WorkerHost {
  public:
    using Call = std::function<void(WorkerHost&)>;

    int selectedPortPosition() override;
    int selectedLanguagePosition() override;
    std::string selectedPortName() override;
    std::string firmwarePath() override;
    void setProgressRange32(ProgressBarId bar, std::uint32_t upper) override;
    void setProgressRange100(ProgressBarId bar) override;
    void setProgressPosition(ProgressBarId bar, std::uint32_t position) override;
    void setStatusText(StatusLineId line, const std::string& text) override;
    void showMessage(const std::string& text, const std::string& caption) override;

  protected:
    virtual void forward(const Call& call) = 0;
};

}  // namespace otdr
