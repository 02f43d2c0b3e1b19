#pragma once

#include <windows.h>

#include <functional>

#include "WorkerHost.h"

namespace otdr {

// The message that carries a worker's call to the window's thread; its
// LPARAM points to a WorkerCall.
inline constexpr UINT kWorkerCallMessage = WM_APP + 1;
using WorkerCall = std::function<void(WorkerHost&)>;

// What a worker thread holds of the window: each call is sent to the window
// and returns once the window's thread has carried it out, also while that
// thread runs a nested modal loop; a message box is shown by the worker's
// thread itself, owned by the window, and returns when dismissed. A window
// that is gone answers nothing: no selection and an empty path.
class SentHost final : public WorkerHost {
  public:
    explicit SentHost(HWND window) : window_(window) {}

    int selectedPortPosition() override;
    int selectedLanguagePosition() override;
    std::string selectedPortName() override;
    std::string firmwarePath() override;
    void setProgressRange32(ProgressBarId bar, std::uint32_t upper) override;
    void setProgressRange100(ProgressBarId bar) override;
    void setProgressPosition(ProgressBarId bar, std::uint32_t position) override;
    void setStatusText(StatusLineId line, const std::string& text) override;
    void showMessage(const std::string& text, const std::string& caption) override;

  private:
    void send(const WorkerCall& call);

    HWND window_;
};

}  // namespace otdr
